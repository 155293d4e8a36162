// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "promptrecorder.h"
#include "shell/datamodule.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QList<Field> nameAndNumber = {{QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("Idx"), FieldType::Long, 0, true}};

/// A database directory with the Paradox tables and/or an SQLite file, each table holding one
/// row whose name tells where it came from.
void makeDatabase(const QString &dir, bool paradox, bool sqlite, const QString &tag)
{
    QDir().mkpath(dir);
    for (const QString &table :
        {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")}) {
        Row row {{tag + table, qint64(1)}, 0};
        if (paradox) {
            const QString path = dir + u'/' + table + QStringLiteral(".DB");
            Paradox::createTable(path, table, nameAndNumber);
            Paradox::openTable(path)->insertRow(0, row);
        }
        if (sqlite) {
            auto file = openSqliteFile(dir + QStringLiteral("/GEEM2.DB"), true);
            file->execute(
                QStringLiteral("Create table %1(Name string(30),Idx integer)").arg(table));
            file->openTable(table)->insertRow(0, row);
        }
    }
}

} // namespace

// Checks which storage form DataModule opens for a directory, and that a load leaves nothing of
// the one before. A test builds directories with makeDatabase, stores a mode number, calls
// OpenDatabase, and then looks at the datasets, the shared EditorState, the stored mode and the
// recorded prompts. Row tags tell which directory or form the data came from, and QPointers taken
// before a load tell whether the old datasets were destroyed.
class TestDataModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opens_data();
    void opens();
    void nothingToOpen();
    void oneFormOpenAtATime_data();
    void oneFormOpenAtATime();
    void missingTableIsClosed();
    void filterSurvivesReload();
    void damagedFileStopsTheLoad();
    void damagedTableLeavesNoMix();

private:
    /// The current datasets of the three tables, watched for being closed.
    std::array<QPointer<Dataset>, 3> current(const DataModule &module) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    EditorState m_state;
    // Not owned: the recorder belongs to Prompt once installed. The pointer is good from init
    // until cleanup, and the next init sets it anew.
    PromptRecorder *m_prompt = nullptr;
};

// Take the pointers before the next load: each one turns null when its dataset is destroyed, where
// a plain pointer would dangle. The table's number is the index, so the ids must run from 0 to 2.
// A table that is not open gives a null pointer from the start.
std::array<QPointer<Dataset>, 3> TestDataModule::current(const DataModule &module) const
{
    std::array<QPointer<Dataset>, 3> datasets;
    for (TableId table : allTables)
        datasets[int(table)] = module.currentDataset(table);
    return datasets;
}

void TestDataModule::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_store->writeText(Setting::accessFileName, QStringLiteral("Herodb.MDB"));
    m_store->writeText(Setting::sqliteFileName, QStringLiteral("GEEM2.DB"));
    m_state = EditorState {};
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

// Runs after failed tests as well, so a recorder does not stay installed for the next one.
void TestDataModule::cleanup()
{
    Prompt::install(nullptr);
}

// The stored numbers are 1 for Paradox, 2 for Access and 3 for SQLite. When the stored form has no
// files, one that is there opens instead: 2 stored with only GEEM2.DB present opens SQLite, and
// the mode becomes 3.
void TestDataModule::opens_data()
{
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<bool>("paradox");
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<StorageForm>("opened");
    QTest::addColumn<int>("openedMode");
    QTest::addColumn<QString>("status");
    QTest::newRow("paradox stored and present")
        << 1 << true << true << StorageForm::Paradox << 1 << "BDE数据库";
    QTest::newRow("access stored, only sqlite")
        << 2 << false << true << StorageForm::Sqlite << 3 << "SQLite数据库";
    QTest::newRow("sqlite stored and present")
        << 3 << true << true << StorageForm::Sqlite << 3 << "SQLite数据库";
    // With 3 stored, both the SQLite and the Access file are missing, so Paradox is what remains.
    QTest::newRow("sqlite stored, neither file")
        << 3 << true << false << StorageForm::Paradox << 1 << "BDE数据库";
    QTest::newRow("paradox stored, none there")
        << 1 << false << true << StorageForm::Sqlite << 3 << "SQLite数据库";
}

void TestDataModule::opens()
{
    QFETCH(int, storedMode);
    QFETCH(bool, paradox);
    QFETCH(bool, sqlite);
    QFETCH(StorageForm, opened);
    QFETCH(int, openedMode);
    QFETCH(QString, status);
    const QString db = m_dir->filePath(QStringLiteral("Mud2/DB/"));
    const QString prefix
        = opened == StorageForm::Paradox ? QStringLiteral("px-") : QStringLiteral("sq-");
    makeDatabase(db, paradox, sqlite, prefix);
    m_store->writeInteger(Setting::connectionMode, storedMode);

    DataModule module(*m_store, m_state);
    QSignalSpy modes(&module, &DataModule::connectionModeChanged);
    QVERIFY(module.OpenDatabase(db));
    QCOMPARE(m_state.connectionMode, opened);
    // The settings keep the form's number.
    QCOMPARE(m_store->readInteger(Setting::connectionMode), openedMode);
    QCOMPARE(modes.last().at(0).value<StorageForm>(), opened);
    QCOMPARE(module.statusText(), status);
    for (TableId table : allTables) {
        Dataset *dataset = module.currentDataset(table);
        QVERIFY(dataset);
        QCOMPARE(dataset->fieldText(0), prefix + describe(table).tableName);
    }
    QVERIFY(m_prompt->shown.isEmpty());
}

void TestDataModule::nothingToOpen()
{
    const QString db = m_dir->filePath(QStringLiteral("db/"));
    makeDatabase(db, true, false, QStringLiteral("x-"));
    m_store->writeInteger(Setting::connectionMode, 1);
    DataModule module(*m_store, m_state);
    QVERIFY(module.OpenDatabase(db));
    const auto earlier = current(module);

    // The tables of the directory before do not stay behind an empty one.
    QVERIFY(!module.OpenDatabase(m_dir->filePath(QStringLiteral("empty/"))));
    QCOMPARE(module.statusText(), QString());
    QCOMPARE(m_prompt->texts(), QStringList {QStringLiteral("读取失败，请检查数据库是否存在！！")});
    for (TableId table : allTables) {
        QVERIFY(earlier[int(table)].isNull());
        QCOMPARE(module.currentDataset(table), nullptr);
    }

    QVERIFY(module.OpenDatabase(db));
    const auto reopened = current(module);
    m_store->writeInteger(Setting::connectionMode, 9);
    QVERIFY(!module.OpenDatabase(db));
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(reopened[0].isNull());
    QCOMPARE(module.currentDataset(TableId::Items), nullptr);
}

void TestDataModule::oneFormOpenAtATime_data()
{
    // Each step stores a form and loads a directory: the form that opens, with the tag its rows
    // carry.
    QTest::addColumn<QList<int>>("storedModes");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("paradox, sqlite, paradox")
        << QList<int> {1, 3, 1} << QStringList {"both", "both", "both"}
        << QStringList {"px-", "sq-", "px-"};
    QTest::newRow("sqlite, then paradox by fallback")
        << QList<int> {3, 3} << QStringList {"both", "paradox"} << QStringList {"sq-", "pp-"};
    QTest::newRow("paradox, then sqlite by fallback")
        << QList<int> {1, 1} << QStringList {"both", "sqlite"} << QStringList {"px-", "ss-"};
    QTest::newRow("sqlite of two directories")
        << QList<int> {3, 3} << QStringList {"both", "sqlite"} << QStringList {"sq-", "ss-"};
    QTest::newRow("paradox of two directories")
        << QList<int> {1, 1} << QStringList {"both", "paradox"} << QStringList {"px-", "pp-"};
}

void TestDataModule::oneFormOpenAtATime()
{
    QFETCH(QList<int>, storedModes);
    QFETCH(QStringList, directories);
    QFETCH(QStringList, tags);
    const QString root = m_dir->filePath(QStringLiteral("servers/"));
    makeDatabase(root + QStringLiteral("both"), true, false, QStringLiteral("px-"));
    makeDatabase(root + QStringLiteral("both"), false, true, QStringLiteral("sq-"));
    makeDatabase(root + QStringLiteral("paradox"), true, false, QStringLiteral("pp-"));
    makeDatabase(root + QStringLiteral("sqlite"), false, true, QStringLiteral("ss-"));

    DataModule module(*m_store, m_state);
    std::array<QPointer<Dataset>, 3> before;
    for (qsizetype step = 0; step < storedModes.size(); ++step) {
        m_store->writeInteger(Setting::connectionMode, storedModes[step]);
        QVERIFY(module.OpenDatabase(root + directories[step] + u'/'));
        // What the last load opened is closed, whatever this one opened: a reload opens new
        // table objects, and a switch closes the other form's.
        for (const QPointer<Dataset> &earlier : before)
            QVERIFY2(earlier.isNull(), qPrintable(QStringLiteral("step %1").arg(step)));
        before = current(module);
        for (TableId table : allTables) {
            QVERIFY(before[int(table)]);
            QCOMPARE(before[int(table)]->fieldText(0), tags[step] + describe(table).tableName);
        }
    }
}

// One missing table does not fail the load: OpenDatabase still returns true, the other tables
// open, and the missing one has no dataset.
void TestDataModule::missingTableIsClosed()
{
    const QString first = m_dir->filePath(QStringLiteral("first/"));
    const QString second = m_dir->filePath(QStringLiteral("second/"));
    makeDatabase(first, true, false, QStringLiteral("a-"));
    makeDatabase(second, true, false, QStringLiteral("b-"));
    // The path ends in a slash, so the file name can be added directly.
    QVERIFY(QFile::remove(second + QStringLiteral("Monster.DB")));
    m_store->writeInteger(Setting::connectionMode, 1);

    DataModule module(*m_store, m_state);
    QVERIFY(module.OpenDatabase(first));
    const QPointer<Dataset> firstMonsters = module.currentDataset(TableId::Monsters);
    QVERIFY(module.OpenDatabase(second));
    // The monsters of the first directory do not stand in for the missing ones.
    QVERIFY(firstMonsters.isNull());
    QCOMPARE(module.currentDataset(TableId::Monsters), nullptr);
    QCOMPARE(module.currentDataset(TableId::Items)->fieldText(0), QStringLiteral("b-StdItems"));
}

// A reload makes new dataset objects, so the filter text and its switch have to be carried over
// from the old ones. Done for Paradox and for SQLite.
void TestDataModule::filterSurvivesReload()
{
    const QString db = m_dir->filePath(QStringLiteral("db/"));
    makeDatabase(db, true, true, QStringLiteral("x-"));
    for (int mode : {1, 3}) {
        m_store->writeInteger(Setting::connectionMode, mode);
        // A new module for each mode, so the second round cannot inherit the filter of the first.
        DataModule module(*m_store, m_state);
        QVERIFY(module.OpenDatabase(db));
        Dataset *items = module.currentDataset(TableId::Items);
        items->setFilter(QStringLiteral("Idx=2"));
        items->setFiltered(true);
        // The only row has Idx 1, so the filter Idx=2 leaves none. A count of 0 after the reload
        // shows the filter is applied, not just remembered.
        QCOMPARE(items->recordCount(), 0);
        QVERIFY(module.OpenDatabase(db));
        // Fetched again because `items` belongs to the load before and must not be used after it.
        Dataset *reloaded = module.currentDataset(TableId::Items);
        QCOMPARE(reloaded->filter(), QStringLiteral("Idx=2"));
        QVERIFY(reloaded->isFiltered());
        QCOMPARE(reloaded->recordCount(), 0);
    }
}

// A file that exists but cannot be read is an error, not a reason to try another form: the load
// throws. What was open is closed all the same, and the next good load clears the error texts.
void TestDataModule::damagedFileStopsTheLoad()
{
    const QString db = m_dir->filePath(QStringLiteral("bad/"));
    QDir().mkpath(db);
    QFile file(db + QStringLiteral("GEEM2.DB"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a database at all, not even close to one");
    // Closed before the load so that the bytes are on disk and not in QFile's buffer.
    file.close();
    const QString good = m_dir->filePath(QStringLiteral("good/"));
    makeDatabase(good, true, false, QStringLiteral("x-"));
    m_store->writeInteger(Setting::connectionMode, 1);
    DataModule module(*m_store, m_state);
    // A good load comes first, so there are open tables that the failing one has to close.
    QVERIFY(module.OpenDatabase(good));
    const auto paradox = current(module);

    m_store->writeInteger(Setting::connectionMode, 3);
    QVERIFY_THROWS_EXCEPTION(ToolkitError, module.OpenDatabase(db));
    QCOMPARE(m_store->readInteger(Setting::connectionMode), 3); // the stored form is kept
    QCOMPARE(module.currentDataset(TableId::Items), nullptr);
    // Nor do the tables of the form before stay open behind the failed one.
    for (const QPointer<Dataset> &table : paradox)
        QVERIFY(table.isNull());
    // Every page can say why it is empty, naming the file.
    for (TableId table : allTables) {
        QVERIFY(module.openError(table).startsWith(QStringLiteral("不能打开：")));
        QVERIFY(module.openError(table).contains(QStringLiteral("GEEM2.DB")));
    }
    // The next good load has nothing to say.
    m_store->writeInteger(Setting::connectionMode, 1);
    QVERIFY(module.OpenDatabase(good));
    for (TableId table : allTables)
        QVERIFY(module.openError(table).isEmpty());
}

// The failure comes in the middle of a load, after other tables have opened. Those must be closed
// again along with the tables of the first directory, so that no table stays open.
void TestDataModule::damagedTableLeavesNoMix()
{
    const QString first = m_dir->filePath(QStringLiteral("first/"));
    const QString second = m_dir->filePath(QStringLiteral("second/"));
    makeDatabase(first, true, false, QStringLiteral("a-"));
    makeDatabase(second, true, false, QStringLiteral("b-"));
    QFile items(second + QStringLiteral("StdItems.DB"));
    // Truncate drops the old content; only the 11 bytes "not a table" are left, too few for a
    // Paradox header.
    QVERIFY(items.open(QIODevice::WriteOnly | QIODevice::Truncate));
    items.write("not a table");
    items.close();
    m_store->writeInteger(Setting::connectionMode, 1);

    DataModule module(*m_store, m_state);
    QVERIFY(module.OpenDatabase(first));
    const auto earlier = current(module);
    // The items table is opened last: the skills and monsters of the second directory must not
    // stay beside the items of the first.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, module.OpenDatabase(second));
    for (TableId table : allTables) {
        QVERIFY(earlier[int(table)].isNull());
        QCOMPARE(module.currentDataset(table), nullptr);
    }
    // The items page names its damaged file; the others say they went with it.
    QVERIFY(module.openError(TableId::Items).startsWith(QStringLiteral("不能打开：")));
    QVERIFY(module.openError(TableId::Items).contains(QStringLiteral("StdItems.DB")));
    // The skills table was not damaged itself, so its text names StdItems as the cause but does
    // not begin like the message for a file that cannot be opened.
    QVERIFY(module.openError(TableId::Skills).contains(QStringLiteral("StdItems")));
    QVERIFY(!module.openError(TableId::Skills).startsWith(QStringLiteral("不能打开：")));
}

// No application object and no event loop here. A dataset must be destroyed before OpenDatabase
// returns for its QPointer to be null; deleteLater alone would leave it alive and fail these
// tests.
QTEST_APPLESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
