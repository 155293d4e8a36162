// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/conversiondialog.h"

#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablelayouts.h"
#include "promptrecorder.h"
#include "shell/settingnames.h"
#include "windowparts.h"
#include "windows/mainwindow.h"
#include "windows/tablepage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

/// A GEE server: three items (two of class 5), one monster, one skill; an SQLite file on request.
void makeServer(const QString &server, bool sqlite)
{
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QVERIFY(QDir().mkpath(db));
    for (const QString &name : TableLayouts::tableNames()) {
        const QString path = db + name + QStringLiteral(".DB");
        TableLayouts::createParadoxTable(Engine::Gee, name, path);
        auto table = Paradox::openTable(path);
        // Three items let a filter hide some of them; one row is enough for the other tables.
        const int count = name == QLatin1String("StdItems") ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            // One empty value per field of the table; just the columns needed by the tests are
            // filled in.
            Row row {QList<QVariant>(table->fields().size()), 0};
            if (name == QLatin1String("StdItems")) {
                row.values[0] = qint64(i);
                row.values[1] = QStringLiteral("物品%1").arg(i);
                // Items 0, 1 and 2 get 5, 0 and 5, so the filter "StdMode=0" finds item 1 alone.
                row.values[2] = qint64(i == 1 ? 0 : 5);
            } else {
                // The name is in column 0 for monsters and in column 1 for skills.
                row.values[name == QLatin1String("Monster") ? 0 : 1] = QStringLiteral("名");
            }
            table->insertRow(i, row);
        }
        if (sqlite) {
            // The same file is opened on every pass and gains one table each time. These tables
            // stay without rows.
            auto file = openSqliteFile(db + QStringLiteral("GEEM2.DB"), true);
            TableLayouts::createSqlTable(Engine::Gee, name, *file);
        }
    }
}

} // namespace

// Tests the conversion dialog inside a real MainWindow, because a conversion involves the window's
// open tables, their unsaved edits and its backup. A test builds its server directory first, then
// the window through makeWindow(), and finds the dialog as a part of that window. What the user
// would be told is read from the PromptRecorder, and the files on disk show what was really done.
class TestConversionDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controls();
    void openedFromTheMenu();
    void boxesWhateverThePromptMode_data();
    void boxesWhateverThePromptMode();
    void convertsEveryRowOfTheFilteredTable();
    void refusesWhileOnAnotherForm();

private:
    std::unique_ptr<MainWindow> makeWindow(const QString &server);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Not owned: valid from init() until cleanup() uninstalls the recorder.
    PromptRecorder *m_prompt = nullptr;
};

void TestConversionDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before a window is made, and pointing into a fresh directory, so a test starts without
    // stored settings and leaves the user's own alone.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

void TestConversionDialog::cleanup()
{
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

std::unique_ptr<MainWindow> TestConversionDialog::makeWindow(const QString &server)
{
    auto window = std::make_unique<MainWindow>(server);
    window->show();
    // Prompts raised while the window opened are dropped, so later counts cover just what the test
    // itself causes.
    m_prompt->shown.clear();
    return window;
}

void TestConversionDialog::controls()
{
    auto window = makeWindow(m_dir->filePath(QStringLiteral("none")));
    ConversionDialog *dialog = partOf<ConversionDialog>(*window, "TForm7");
    QCOMPARE(dialog->objectName(), QStringLiteral("TForm7"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库转换与生成"));
    auto *engine = partOf<QComboBox>(*dialog, "EngineBox");
    auto *start = partOf<QPushButton>(*dialog, "StartButton");
    auto *items = partOf<QCheckBox>(*dialog, "ItemsBox");
    auto *skills = partOf<QCheckBox>(*dialog, "SkillsBox");
    QVERIFY(engine && start && items && skills);
    QCOMPARE(engine->currentText(), QStringLiteral("请选择引擎类型"));
    QCOMPARE(partOf<QComboBox>(*dialog, "FormBox")->currentText(), QStringLiteral("BDE"));
    QVERIFY(!partOf<QCheckBox>(*dialog, "ImportBox")->isChecked());
    QVERIFY(partOf<QCheckBox>(*dialog, "BackupBox")->isChecked());
    QVERIFY(!start->isEnabled());

    const QStringList hints = {"未选择任何引擎", "支持BDE和SQLite互转", "支持BDE和Access互转"};
    // Index 0 is already selected, so it comes last, when choosing it is a real change and the
    // hint must go back.
    for (int index : {1, 2, 0}) {
        engine->setCurrentIndex(index);
        QCOMPARE(partOf<QLabel>(*dialog, "EngineHint")->text(), hints[index]);
    }
    // Start is enabled while at least one table is checked. Items is checked before skills is
    // cleared, so the button stays on in between and goes off only with the last box.
    skills->click();
    QVERIFY(start->isEnabled());
    items->click();
    skills->click();
    QVERIFY(start->isEnabled());
    items->click();
    QVERIFY(!start->isEnabled());
}

void TestConversionDialog::openedFromTheMenu()
{
    auto window = makeWindow(m_dir->filePath(QStringLiteral("none")));
    QAction *action = nullptr;
    for (QAction *menu : window->menuBar()->actions()) {
        // value(0) gives null for an empty menu instead of failing an assertion, and the check
        // below then catches it.
        if (menu->menu() && menu->text() == QStringLiteral("数据库转换与生成"))
            action = menu->menu()->actions().value(0);
    }
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("转换与生成"));
    QWidget *shown = nullptr;
    // trigger() does not return while the modal dialog is open. The timer is therefore set
    // beforehand: it fires inside the dialog's event loop, notes which widget is modal and closes
    // it.
    QTimer::singleShot(0, this, [&shown] {
        shown = QApplication::activeModalWidget();
        if (shown)
            static_cast<QDialog *>(shown)->reject();
    });
    action->trigger();
    // The menu has to open the dialog the window already owns, not another one.
    QCOMPARE(shown, static_cast<QWidget *>(partOf<ConversionDialog>(*window, "TForm7")));
}

void TestConversionDialog::boxesWhateverThePromptMode_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("message");
    // Engine index 0 is the "please choose" entry, 1 is Gee and 2 is Gom; form index 0 is BDE, 1
    // Access and 2 SQLite. Gee goes with BDE and SQLite, Gom with BDE and Access, so the two rows
    // below are the pairs that must be refused.
    QTest::newRow("no engine") << 0 << 0 << "请选择要生成的引擎类型";
    QTest::newRow("Gee in Access") << 1 << 1 << "该引擎不支持此类数据库";
    QTest::newRow("Gom in SQLite") << 2 << 2 << "该引擎不支持此类数据库";
}

void TestConversionDialog::boxesWhateverThePromptMode()
{
    QFETCH(int, engine);
    QFETCH(int, form);
    QFETCH(QString, message);
    const QString server = m_dir->filePath(QStringLiteral("server"));
    makeServer(server, false);
    auto window = makeWindow(server);
    // Set after the window is built and before the click; these messages must be shown regardless
    // of it.
    window->state().promptMode = -1;
    ConversionDialog *dialog = partOf<ConversionDialog>(*window, "TForm7");
    partOf<QComboBox>(*dialog, "EngineBox")->setCurrentIndex(engine);
    partOf<QComboBox>(*dialog, "FormBox")->setCurrentIndex(form);
    partOf<QCheckBox>(*dialog, "ItemsBox")->click();
    partOf<QPushButton>(*dialog, "StartButton")->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown[0].kind, PromptRecorder::Shown::Message);
    QCOMPARE(m_prompt->shown[0].text, message);
    // Nothing but Mud2 in the server directory: the refusal came before an output folder was made.
    QCOMPARE(QDir(server).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {"Mud2"});
}

void TestConversionDialog::convertsEveryRowOfTheFilteredTable()
{
    const QString server = m_dir->filePath(QStringLiteral("server"));
    makeServer(server, false);
    auto window = makeWindow(server);
    Dataset *items = pageOf(*window, TableId::Items)->dataset();
    QVERIFY(items);
    items->setFilter(QStringLiteral("StdMode=0"));
    // One of three rows is visible now. The conversion must still take all three, or the hidden
    // ones would be lost when the live table is replaced.
    items->setFiltered(true);
    QCOMPARE(items->recordCount(), 1);
    // An edit still open in the grid is part of what is converted.
    items->setFieldText(QStringLiteral("Name"), QStringLiteral("改名"));

    ConversionDialog *dialog = partOf<ConversionDialog>(*window, "TForm7");
    partOf<QComboBox>(*dialog, "EngineBox")->setCurrentIndex(2);
    partOf<QCheckBox>(*dialog, "ItemsBox")->click();
    // Has the converted table take the place of the live one, which is why a backup is expected
    // below.
    partOf<QCheckBox>(*dialog, "ImportBox")->setChecked(true);
    partOf<QPushButton>(*dialog, "StartButton")->click();

    // The main window's backup ran first: it holds the table in its old layout, edit posted.
    const QString back = server + QStringLiteral("/Mud2/DB/Back");
    const QStringList backups = QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The conversion has finished when click() returns, so the folders can be read without
    // waiting.
    QCOMPARE(backups.size(), 1);
    QVERIFY2(backups[0].startsWith(QStringLiteral("生成前_")), qPrintable(backups[0]));
    // The notice says the live table was replaced and where its backup went.
    QCOMPARE(m_prompt->texts(),
        QStringList {
            QStringLiteral("Gom引擎数据库生成完毕！,保存目录为程序Gom目录下\r\n"
                           "正在使用的数据表已换成新的：%1\r\n换之前的数据表已备份到：%2")
                .arg(QDir::toNativeSeparators(server + QStringLiteral("/Mud2/DB/StdItems.DB")),
                    QDir::toNativeSeparators(back + u'/' + backups[0]))});
    auto saved = Paradox::openTable(back + u'/' + backups[0] + QStringLiteral("/StdItems.DB"));
    // The Gee layout has 58 item fields and the Gom layout 61, which tells the old table from the
    // new one.
    QCOMPARE(saved->fields().size(), 58);
    const QList<Row> savedRows = saved->readAll();
    QCOMPARE(savedRows.size(), 3);
    // Index 1 is the row with StdMode 0, the one edited through the filter. Its new name in the
    // backup shows that the edit was posted before the copy was made.
    QCOMPARE(savedRows[1].values[1].toString(), QStringLiteral("改名"));
    auto live = Paradox::openTable(server + QStringLiteral("/Mud2/DB/StdItems.DB"));
    QCOMPARE(live->fields().size(), 61);
    const QList<Row> rows = live->readAll();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].values[1].toString(), QStringLiteral("改名"));
    // The grid shows the new table, through the filter it had.
    Dataset *now = pageOf(*window, TableId::Items)->dataset();
    // Asked for again because the page has loaded a new table; the earlier items pointer is not
    // used after the conversion.
    QVERIFY(now);
    QCOMPARE(now->fieldCount(), 61);
    QCOMPARE(now->filter(), QStringLiteral("StdMode=0"));
    QCOMPARE(now->recordCount(), 1);
    QCOMPARE(now->fieldText(1), QStringLiteral("改名"));
    QCOMPARE(partOf<QProgressBar>(*dialog, "ProgressBar")->maximum(), 61);
    QCOMPARE(partOf<QProgressBar>(*dialog, "ProgressBar")->value(), 61);
    QVERIFY(dialog->isEnabled());
}

void TestConversionDialog::refusesWhileOnAnotherForm()
{
    const QString server = m_dir->filePath(QStringLiteral("server"));
    makeServer(server, true);
    auto window = makeWindow(server);
    window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    // The window now works on SQLite, so its open tables are not the Paradox files an import would
    // replace.
    QVERIFY(window->state().connectionMode == StorageForm::Sqlite);
    m_prompt->shown.clear();
    ConversionDialog *dialog = partOf<ConversionDialog>(*window, "TForm7");
    // A backup that always succeeds, so the message checked below cannot come from a failed one.
    dialog->setBackup(
        [](const QString &) { return Outcome<BackupFolder>::success(BackupFolder {}); });
    partOf<QComboBox>(*dialog, "EngineBox")->setCurrentIndex(1);
    partOf<QCheckBox>(*dialog, "SkillsBox")->click();
    partOf<QCheckBox>(*dialog, "ImportBox")->setChecked(true);
    partOf<QPushButton>(*dialog, "StartButton")->click();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown[0].kind, PromptRecorder::Shown::Message);
    QVERIFY2(m_prompt->shown[0].text.contains(QStringLiteral("Paradox")),
        qPrintable(m_prompt->shown[0].text));
    // Refused before generating: not even the engine's output folder exists.
    QVERIFY(!QFileInfo::exists(server + QStringLiteral("/Gee")));
}

QTEST_MAIN(TestConversionDialog)
#include "tst_conversiondialog.moc"
