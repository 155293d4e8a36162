// SPDX-License-Identifier: GPL-3.0-or-later
#include "promptrecorder.h"

#include "backups/backupcatalog.h"
#include "data/dataset.h"
#include "data/storage/storageform.h"
#include "fixturecopy.h"
#include "shell/databasebackup.h"
#include "windowparts.h"
#include "windows/backupdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Runs BackupDialog on a writable copy of the GEE SQLite fixture, with the test in the editor's
// place. host() supplies the callbacks through which the dialog gets the live source and the open
// datasets, and has the file released and reopened around a full restore. Datasets and file are
// shared between test and dialog through m_open and m_file, so a release ends the datasets the
// test obtained earlier. Questions are answered from the PromptRecorder's queue, which must be
// filled before the restore is started.
class TestBackupDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void restoresTheCheckedRowsThroughTheOpenTable_data();
    void restoresTheCheckedRowsThroughTheOpenTable();
    void restoringEverythingLetsGoOfTheFileFirst();

private:
    Dataset &open(const QString &table);
    BackupHost host();

    std::unique_ptr<QTemporaryDir> m_dir;
    PromptRecorder *m_prompt = nullptr;
    BackupSource m_source;
    std::shared_ptr<DatabaseFile> m_file;
    QHash<QString, std::shared_ptr<Dataset>> m_open;
    QStringList m_hostCalls;
};

void TestBackupDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString source = FixtureCopy::geeDatabase();
    // A missing fixture skips the test instead of failing it.
    if (!QDir(source).exists())
        QSKIP("the GEE fixture is not there");
    const QString db = m_dir->filePath(QStringLiteral("Mud2/DB"));
    QVERIFY(FixtureCopy::copyWritable(source, db));
    m_source = {StorageForm::Sqlite, db, db + QStringLiteral("/GEEM2.db")};
    m_file = StorageForms::openFile(StorageForm::Sqlite, m_source.file);
    m_open.clear();
    m_hostCalls.clear();
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

void TestBackupDialog::cleanup()
{
    // The datasets were opened from m_file, so they are let go before it.
    m_open.clear();
    m_file.reset();
    Prompt::install(nullptr);
}

Dataset &TestBackupDialog::open(const QString &table)
{
    // Looking up an unknown name inserts an empty entry; the reference lets the new dataset be
    // stored in that same entry. Later calls return the same object until m_open is cleared.
    auto &dataset = m_open[table];
    if (!dataset)
        dataset = std::make_shared<Dataset>(m_file->openTable(table));
    return *dataset;
}

BackupHost TestBackupDialog::host()
{
    BackupHost host;
    host.live = [this] { return std::optional<BackupSource>(m_source); };
    host.dataset = [this](const QString &table) { return &open(table); };
    // Drops all datasets, whichever table is named, because they share the one file. References
    // returned by open() are dead afterwards.
    host.release = [this](const QString &table) {
        m_hostCalls << QStringLiteral("release ") + table;
        m_open.clear();
        m_file.reset();
    };
    // Opens just the file; the datasets come back one by one when open() is next asked for them.
    host.reopen = [this](const QString &table) {
        m_hostCalls << QStringLiteral("reopen ") + table;
        m_file = StorageForms::openFile(StorageForm::Sqlite, m_source.file);
    };
    return host;
}

void TestBackupDialog::restoresTheCheckedRowsThroughTheOpenTable_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

void TestBackupDialog::restoresTheCheckedRowsThroughTheOpenTable()
{
    QFETCH(bool, agreed);
    // Made before the edits below, so the backup holds the old names.
    QVERIFY(DatabaseBackup::AutoBack(m_source, QStringLiteral("手动_")).ok());
    Dataset &skills = open(QStringLiteral("Magic"));
    const int name = skills.fieldIndex(QStringLiteral("MagName"));
    // storedTextAt() counts rows from 0 and setRecNo() from 1: row 1 here is record 2 in the loop.
    const QString oldName = skills.storedTextAt(1, name);
    const QString otherName = skills.storedTextAt(2, name);
    for (int row : {2, 3}) {
        skills.setRecNo(row);
        skills.setFieldText(name, QStringLiteral("改过%1").arg(row));
        skills.post();
    }

    BackupDialog dialog(host());
    auto *backups = partOf<QTreeWidget>(dialog, "BackupList");
    auto *differences = partOf<QTreeWidget>(dialog, "BackupDifferences");
    auto *table = partOf<QComboBox>(dialog, "BackupTable");
    QVERIFY(backups && differences && table);
    dialog.refresh();
    QCOMPARE(backups->topLevelItemCount(), 1);
    QCOMPARE(backups->topLevelItem(0)->text(1), QStringLiteral("手动备份"));
    table->setCurrentText(QStringLiteral("Magic"));
    dialog.compare();
    // One top item per changed row. Under it, each differing field shows its name, the backup's
    // value and the live value in columns 2, 3 and 4.
    QCOMPARE(differences->topLevelItemCount(), 2);
    QTreeWidgetItem *first = differences->topLevelItem(0);
    QCOMPARE(first->childCount(), 1);
    QCOMPARE(first->child(0)->text(2), QStringLiteral("MagName"));
    QCOMPARE(first->child(0)->text(3), oldName);
    QCOMPARE(first->child(0)->text(4), QStringLiteral("改过2"));

    first->setCheckState(0, Qt::Checked);
    m_prompt->answers.enqueue(agreed ? Prompt::Answer::Yes : Prompt::Answer::No);
    dialog.restoreCheckedRows();
    QCOMPARE(m_prompt->shown.first().kind, PromptRecorder::Shown::Question);
    // Only the checked row comes back, in the editor's own dataset.
    QCOMPARE(skills.storedTextAt(1, name), agreed ? oldName : QStringLiteral("改过2"));
    QCOMPARE(skills.storedTextAt(2, name), QStringLiteral("改过3"));
    // Shows that the edit really changed this row; otherwise the check above would prove nothing.
    QVERIFY(otherName != QStringLiteral("改过3"));
    const QList<BackupEntry> entries = BackupCatalog::list(m_source.directory);
    // An agreed restore first backs up the present state, so the list grows from 1 to 2 with that
    // BeforeRestore entry in front, and a second prompt names its path. Declined, neither appears.
    QCOMPARE(entries.size(), agreed ? 2 : 1);
    if (agreed) {
        QCOMPARE(entries.first().kind, BackupKind::BeforeRestore);
        QCOMPARE(m_prompt->shown.size(), 2);
        QVERIFY2(
            m_prompt->shown.last().text.contains(QDir::toNativeSeparators(entries.first().path)),
            qPrintable(m_prompt->shown.last().text));
    } else {
        QCOMPARE(m_prompt->shown.size(), 1);
    }
    // The dialog has updated its list without another refresh().
    QCOMPARE(backups->topLevelItemCount(), entries.size());
}

void TestBackupDialog::restoringEverythingLetsGoOfTheFileFirst()
{
    QVERIFY(DatabaseBackup::AutoBack(m_source, QStringLiteral("手动_")).ok());
    {
        // The block keeps this reference from being used after the restore, which destroys the
        // dataset behind it.
        Dataset &monsters = open(QStringLiteral("Monster"));
        monsters.setRecNo(1);
        monsters.remove();
    }
    BackupDialog dialog(host());
    auto *backups = partOf<QTreeWidget>(dialog, "BackupList");
    auto *differences = partOf<QTreeWidget>(dialog, "BackupDifferences");
    auto *table = partOf<QComboBox>(dialog, "BackupTable");
    QVERIFY(backups && differences && table);
    dialog.refresh();
    m_prompt->answers.enqueue(Prompt::Answer::Yes);
    dialog.restoreAll();
    // The file must be let go before it is replaced and opened again only afterwards; one call of
    // each, in this order.
    QCOMPARE(m_hostCalls, QStringList({QStringLiteral("release "), QStringLiteral("reopen ")}));
    QVERIFY2(m_prompt->shown.last().text.startsWith(QStringLiteral("恢复完成")),
        qPrintable(m_prompt->shown.last().text));
    table->setCurrentText(QStringLiteral("Monster"));
    // The older backup is the one restored: the live table equals it again.
    backups->setCurrentItem(backups->topLevelItem(1));
    dialog.compare();
    // The deleted monster is back. The comparison reads a dataset opened from the new m_file, not
    // the one from before the restore.
    QCOMPARE(differences->topLevelItemCount(), 0);
    // The question and the closing notice; comparing adds no prompt.
    QCOMPARE(m_prompt->shown.size(), 2);
}

QTEST_MAIN(TestBackupDialog)
#include "tst_backupdialog.moc"
