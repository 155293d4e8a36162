// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "common/ui/systemopener.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "exchange/writablefolder.h"
#include "filebytes.h"
#include "promptrecorder.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "windows/exportdialog.h"
#include "windows/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Records what would be opened instead of opening it.
class OpenerRecorder final : public SystemOpener
{
public:
    // Holds the URLs in the order they were requested, so a test can compare the whole list and
    // notice a second or an unwanted opening.
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        // Reporting success keeps the dialogs off whatever path they take when a file cannot be
        // opened.
        return true;
    }
};

} // namespace

// Runs the import and export dialogs against three small SQLite tables, with message boxes and
// file openings replaced by recorders. init() builds everything anew for each test and data row.
// The dialogs reach the tables only through the callbacks of host(), which look at m_current and
// m_tables when called, so a test may change m_current after constructing a dialog, as long as it
// does so before prepare() or show().
class TestExchangeDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void importEnablingRules();
    void importChecksTheText_data();
    void importChecksTheText();
    void importStoresAndListsRejectedValues();
    void importFailureIsNeverASuccess();
    void importLoadsFiles();
    void exportPreparesFromTheStore();
    void exportWritesNotifiesOpensAndCloses();
    void exportFailureShowsNoSuccess();

private:
    ExchangeHost host();
    // Finds a control by object name and type. A missing one ends the program through qFatal(), so
    // callers use the result without a null check; QVERIFY cannot serve here because it returns
    // without a value.
    template<typename T>
    T *child(QWidget *dialog, const char *name)
    {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DatabaseFile> m_file;
    // Indexed by int(TableId): items 0, monsters 1, skills 2.
    std::array<std::unique_ptr<Dataset>, 3> m_tables;
    TableId m_current = TableId::Items;
    // Not owned: the recorder is handed to Prompt::install(), so this pointer is good only between
    // init() and cleanup(). The same holds for m_opener.
    PromptRecorder *m_prompt = nullptr;
    OpenerRecorder *m_opener = nullptr;
};

void TestExchangeDialogs::init()
{
    // Replacing the object deletes the folder of the previous test, which works because cleanup()
    // has already let go of the database file inside it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = openSqliteFile(m_dir->filePath(QStringLiteral("GEEM2.DB")), true);
    m_file->execute(
        QStringLiteral("Create table StdItems(Idx integer,Name string(30),StdMode integer)"));
    m_file->execute(QStringLiteral("Create table Monster(Name string(30),Race integer)"));
    // The CHECK makes the database itself refuse one name, which gives
    // importFailureIsNeverASuccess() a row that passes the text checks and fails only on storing.
    m_file->execute(QStringLiteral("Create table Magic(MagID integer,MagName string(30) "
                                   "CHECK(MagName <> 'boom'),Power integer)"));
    // The order must follow the values of TableId, since host() turns a table into an index by a
    // plain cast.
    const QStringList names
        = {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")};
    for (int i = 0; i < 3; ++i)
        m_tables[i] = std::make_unique<Dataset>(m_file->openTable(names[i]));
    // One monster row exists from the start: the import test counts it among its stored rows, and
    // the export test expects exactly this row in its file.
    m_tables[1]->append();
    m_tables[1]->setFieldText(0, QStringLiteral("鸡"));
    m_tables[1]->setFieldText(1, QStringLiteral("1"));
    m_tables[1]->post();
    // Qt Test runs all test functions on one object, so a table chosen by an earlier test would
    // otherwise carry over.
    m_current = TableId::Items;
    auto prompt = std::make_unique<PromptRecorder>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
    auto opener = std::make_unique<OpenerRecorder>();
    m_opener = opener.get();
    SystemOpener::install(std::move(opener));
}

void TestExchangeDialogs::cleanup()
{
    Prompt::install(nullptr);
    SystemOpener::install(nullptr);
    // The datasets go before the file they were opened from.
    m_tables = {};
    m_file.reset();
}

// Builds the dialogs' view of the program with no hidden columns, prompt mode 0 and no backup.
// importBackup stays unset, so a test that turns backupBeforeImport on must supply it too. The
// callbacks capture this, which outlives the dialogs local to each test.
ExchangeHost TestExchangeDialogs::host()
{
    ExchangeHost host;
    host.currentTable = [this] { return m_current; };
    host.dataset = [this](TableId table) { return m_tables[int(table)].get(); };
    host.hiddenColumns = [](TableId) { return QList<bool>(); };
    host.promptMode = [] { return 0; };
    host.backupBeforeImport = [] { return false; };
    return host;
}

void TestExchangeDialogs::importEnablingRules()
{
    ImportDialog dialog(host());
    auto *start = child<QPushButton>(&dialog, "StartImportButton");
    auto *clear = child<QPushButton>(&dialog, "ClearTextButton");
    auto *empty = child<QCheckBox>(&dialog, "EmptyFirstBox");
    auto *overwrite = child<QCheckBox>(&dialog, "OverwriteByIdxBox");
    QVERIFY(!start->isEnabled() && !clear->isEnabled() && !empty->isEnabled()
        && !overwrite->isEnabled());

    // Only the text changes here; the four controls must follow without a call to prepare().
    child<QPlainTextEdit>(&dialog, "ImportText")->setPlainText(QStringLiteral("1;a"));
    QVERIFY(
        start->isEnabled() && clear->isEnabled() && empty->isEnabled() && overwrite->isEnabled());
    // The order matters: with emptying already on, checking the overwrite box has to clear and
    // disable it.
    empty->setChecked(true);
    overwrite->setChecked(true);
    // Overwriting by Idx and emptying exclude each other.
    QVERIFY(!empty->isChecked());
    QVERIFY(!empty->isEnabled());

    // The table choice alone re-applies the rule: overwriting is for items only.
    child<QRadioButton>(&dialog, "MonstersRadio")->click();
    // Leaving the items table drops the overwrite choice, and that in turn frees the emptying box
    // again.
    QVERIFY(!overwrite->isChecked());
    QVERIFY(!overwrite->isEnabled());
    QVERIFY(empty->isEnabled());
    child<QRadioButton>(&dialog, "ItemsRadio")->click();
    QVERIFY(overwrite->isEnabled());

    dialog.clearText();
    QVERIFY(!start->isEnabled() && !empty->isEnabled() && !overwrite->isEnabled());
}

// Each row gives the pasted text, the exact list of notices and what the text box holds
// afterwards.
void TestExchangeDialogs::importChecksTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("left");
    // Once the header is removed nothing is left to import, hence an empty box and a single
    // notice.
    QTest::newRow("header only") << "Idx;Name;StdMode"
                                 << QStringList {"请导入或粘贴数据后再进行操作！"} << "";
    // An empty first line is no header, so the text stays untouched; it is refused although the
    // second line is properly separated.
    QTest::newRow("blank first line")
        << "\n1;甲;5"
        << QStringList {"内含非标准的分隔符，请检查后再导入！", "请修改分隔符，再进行导入"}
        << "\n1;甲;5";
    // The lower-case "name;x" still counts as a header and is removed, which leaves "abc" without
    // any separator.
    QTest::newRow("header then no separator")
        << "name;x\nabc"
        << QStringList {"内含非标准的分隔符，请检查后再导入！", "请修改分隔符，再进行导入"}
        << "abc";
}

void TestExchangeDialogs::importChecksTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, notices);
    QFETCH(QString, left);
    ImportDialog dialog(host());
    dialog.prepare();
    child<QPlainTextEdit>(&dialog, "ImportText")->setPlainText(text);
    dialog.startImport();
    QCOMPARE(m_prompt->texts(), notices);
    // A header line goes from the text box itself.
    QCOMPARE(child<QPlainTextEdit>(&dialog, "ImportText")->toPlainText(), left);
    // A refused text must not reach the table, not even in part.
    QCOMPARE(m_tables[0]->storedRowCount(), 0);
}

void TestExchangeDialogs::importStoresAndListsRejectedValues()
{
    ImportDialog dialog(host());
    // Set after the constructor on purpose: prepare() is what picks up the current table.
    m_current = TableId::Monsters;
    dialog.prepare();
    QCOMPARE(dialog.table(), TableId::Monsters);
    // Without emptying, 鸡 stays as row 0 and 鹿 becomes row 1. 羊 is rejected as a whole because
    // "many" is no number, so two rows are stored, not three.
    child<QCheckBox>(&dialog, "EmptyFirstBox")->setChecked(false);
    child<QPlainTextEdit>(&dialog, "ImportText")
        ->setPlainText(QStringLiteral("Name,Race\n鹿,2\n羊,many"));
    dialog.startImport();

    QCOMPARE(m_tables[1]->storedRowCount(), 2);
    QCOMPARE(m_tables[1]->storedTextAt(1, 0), QStringLiteral("鹿"));
    const QString errorFile = QDir(WritableFolder::defaultFolder().folder)
                                  .filePath(QStringLiteral("怪物导入错误信息.txt"));
    const QByteArray written = bytesOf(errorFile);
    // The error file lies outside the temporary folder. It is removed before the comparisons,
    // because a failing QCOMPARE returns at once and would leave it behind.
    QFile::remove(errorFile);
    QCOMPARE(written, *Gbk::encode(u"怪物名称：羊  字段名称:Race  失败内容：many\r\n"));
    QCOMPARE(m_opener->opened, QList<QUrl> {QUrl::fromLocalFile(errorFile)});
    // Rejected values do not make the import a failure: the first message names the error file,
    // the second still reports success.
    QCOMPARE(m_prompt->shown.size(), 2);
    QVERIFY(m_prompt->shown[0].text.contains(QDir::toNativeSeparators(errorFile)));
    QCOMPARE(m_prompt->shown[1].text, QStringLiteral("导入怪物成功"));
    QVERIFY(child<QPlainTextEdit>(&dialog, "ImportText")->toPlainText().isEmpty());
    QCOMPARE(child<QPushButton>(&dialog, "StartImportButton")->text(), QStringLiteral("开始导入"));
}

void TestExchangeDialogs::importFailureIsNeverASuccess()
{
    ExchangeHost withBackup = host();
    // Captured by reference below, so it has to be declared before the dialog and outlive it.
    int backups = 0;
    withBackup.backupBeforeImport = [] { return true; };
    withBackup.importBackup = [&]() -> Outcome<> {
        ++backups;
        return Outcome<>::success();
    };
    ImportDialog dialog(withBackup);
    m_current = TableId::Skills;
    dialog.prepare();
    // The first line is valid and the second breaks the CHECK on MagName. The import is all or
    // nothing: 火球术 must not remain either, so the message speaks of 0 stored rows and the table is
    // empty.
    child<QPlainTextEdit>(&dialog, "ImportText")
        ->setPlainText(QStringLiteral("1;火球术;3\n2;boom;4"));
    dialog.startImport();
    QCOMPARE(backups, 1);
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown[0].icon, Prompt::Icon::Warning);
    QVERIFY2(m_prompt->shown[0].text.contains(QStringLiteral("已存储 0 行")),
        qPrintable(m_prompt->shown[0].text));
    QVERIFY(!m_prompt->shown[0].text.contains(QStringLiteral("成功")));
    QCOMPARE(m_tables[2]->storedRowCount(), 0);
    // The text stays for another try.
    QVERIFY(!child<QPlainTextEdit>(&dialog, "ImportText")->toPlainText().isEmpty());
    QVERIFY(child<QPushButton>(&dialog, "StartImportButton")->isEnabled());
}

void TestExchangeDialogs::importLoadsFiles()
{
    ImportDialog dialog(host());
    const QString path = m_dir->filePath(QStringLiteral("items.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Of the four GBK lines, the empty one and the one of two spaces are dropped; the others are
    // joined by a single line feed with none at the end.
    file.write(*Gbk::encode(u"1;木剑;5\r\n\r\n  \r\n2;铁剑;6\r\n"));
    file.close();
    QVERIFY(dialog.loadFile(path));
    QCOMPARE(child<QPlainTextEdit>(&dialog, "ImportText")->toPlainText(),
        QStringLiteral("1;木剑;5\n2;铁剑;6"));

    // A failed load also clears the text of the earlier file, so old rows cannot be imported by
    // mistake. The single prompt shows that the first load was silent.
    QVERIFY(!dialog.loadFile(m_dir->filePath(QStringLiteral("missing.txt"))));
    QVERIFY(child<QPlainTextEdit>(&dialog, "ImportText")->toPlainText().isEmpty());
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(m_prompt->shown[0].text.startsWith(QStringLiteral("无法读取文件")));
}

void TestExchangeDialogs::exportPreparesFromTheStore()
{
    SettingsStore store(m_dir->filePath(QStringLiteral("settings.ini")));
    store.writeText(Setting::exportPrefix, QStringLiteral("/"));
    store.writeText(Setting::exportSuffix, QStringLiteral("\\"));
    store.writeFlag(Setting::exportOpensResult, true);
    store.writeFlag(Setting::exportClosesWindow, false);
    ExportDialog dialog(store, host());
    m_current = TableId::Skills;
    dialog.prepare();
    QCOMPARE(dialog.table(), TableId::Skills);
    // MagName is the second column of Magic, so the choice goes by the name field and not by
    // position.
    QCOMPARE(child<QComboBox>(&dialog, "FieldBox")->currentText(), QStringLiteral("MagName"));
    QVERIFY(child<QCheckBox>(&dialog, "ShowAfterExport")->isChecked());
    QVERIFY(child<QCheckBox>(&dialog, "ForceAllBox")->isEnabled());

    // Choosing another table refills the fields and selects its name field.
    child<QRadioButton>(&dialog, "MonstersRadio")->click();
    QCOMPARE(child<QComboBox>(&dialog, "FieldBox")->currentText(), QStringLiteral("Name"));

    auto *before = child<QLineEdit>(&dialog, "BeforeEdit");
    QCOMPARE(before->text(), QStringLiteral("/"));
    // The stored prefix is shown but cannot be edited until a decoration that uses it is chosen.
    QVERIFY(!before->isEnabled());
    child<QComboBox>(&dialog, "DecorationBox")->setCurrentIndex(1); // "名称前"
    QVERIFY(before->isEnabled());
    QVERIFY(!child<QLineEdit>(&dialog, "AfterEdit")->isEnabled());
    before->setText(QStringLiteral("x"));
    // setText() does not count as typing for QLineEdit (no textEdited signal), so a real key
    // follows; "x" plus "a" must be stored as "xa".
    QTest::keyClick(before, Qt::Key_A);
    QCOMPARE(store.readText(Setting::exportPrefix), QStringLiteral("xa"));
    before->selectAll();
    QTest::keyClick(before, Qt::Key_Backspace);
    // Emptying the box brings the prefix back to "/" instead of storing nothing, and the next
    // prepare() shows it again.
    QCOMPARE(store.readText(Setting::exportPrefix), QStringLiteral("/"));
    dialog.prepare();
    QCOMPARE(before->text(), QStringLiteral("/"));

    auto *format = child<QGroupBox>(&dialog, "FormatGroup");
    QCOMPARE(format->title(), QStringLiteral("导出格式 文本文档格式"));
    child<QRadioButton>(&dialog, "CsvRadio")->click();
    QCOMPARE(format->title(), QStringLiteral("导出格式 兼容格式：支持Excle、WPS表格等"));
}

void TestExchangeDialogs::exportWritesNotifiesOpensAndCloses()
{
    SettingsStore store(m_dir->filePath(QStringLiteral("settings.ini")));
    ExportDialog dialog(store, host());
    m_current = TableId::Monsters;
    // show() alone must prepare the dialog; prepare() is not called here.
    dialog.show();
    QCOMPARE(dialog.table(), TableId::Monsters);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    child<QLineEdit>(&dialog, "ExportDir")->setText(out);
    child<QRadioButton>(&dialog, "CommaRadio")->click();
    child<QCheckBox>(&dialog, "ShowAfterExport")->click();
    child<QCheckBox>(&dialog, "CloseAfterExport")->click();
    // The click is written to the store at once, not on export.
    QVERIFY(store.readFlag(Setting::exportOpensResult));
    child<QPushButton>(&dialog, "ExportButton")->click();

    const QString path = QDir(out).filePath(QStringLiteral("怪物.txt"));
    // Each value is followed by the separator, the last one too, so the row of two fields ends
    // with a comma.
    QCOMPARE(bytesOf(path), *Gbk::encode(u"鸡,1,\r\n"));
    QCOMPARE(m_prompt->texts(), QStringList {"导出所有的怪物数据成功"});
    QCOMPARE(m_opener->opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestExchangeDialogs::exportFailureShowsNoSuccess()
{
    SettingsStore store(m_dir->filePath(QStringLiteral("settings.ini")));
    store.writeFlag(Setting::exportOpensResult, true);
    store.writeFlag(Setting::exportClosesWindow, true);
    ExportDialog dialog(store, host());
    dialog.prepare();
    // This folder is never created, so writing the file has to fail.
    child<QLineEdit>(&dialog, "ExportDir")->setText(m_dir->filePath(QStringLiteral("missing")));
    child<QRadioButton>(&dialog, "CsvRadio")->click();
    dialog.exportTable();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown[0].icon, Prompt::Icon::Warning);
    QVERIFY2(m_prompt->shown[0].text.contains(QStringLiteral("物品.CSV")),
        qPrintable(m_prompt->shown[0].text));
    // Opening the result was switched on, yet nothing may be opened when no file was written.
    QVERIFY(m_opener->opened.isEmpty());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestExchangeDialogs)
#include "tst_exchangedialogs.moc"
