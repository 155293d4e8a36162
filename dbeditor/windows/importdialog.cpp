// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/importdialog.h"
#include "common/systemerror.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "common/ui/pickers.h"
#include "common/ui/systemopener.h"
#include "data/dataset.h"
#include "exchange/gbktextfile.h"
#include "exchange/importerrorlist.h"
#include "exchange/importmessages.h"
#include "exchange/importparser.h"
#include "exchange/writablefolder.h"
#include "shell/notify.h"
#include "windows/progresspump.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

// Imports text that the user types, pastes or loads from a file into the items, monsters or skills
// table. Any change to the text, the chosen table or the overwrite box runs applyEnablingRules,
// which decides what can be ticked and pressed. startImport has the text parsed, stops if it is
// unusable or the table is not open, and otherwise hands it to TextImport with the chosen options.
// The controls are locked during that run, and the outcome is reported afterwards. The table,
// dataset, prompt mode and backup come from the host's functions, which are tested before use
// because they may be unset.
ImportDialog::ImportDialog(ExchangeHost host, QWidget *parent)
    : QDialog(parent)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(tr("数据导入"));
    build();
    // Needs every widget in place, so it follows build. With no text yet, it leaves the option
    // boxes and both buttons disabled.
    applyEnablingRules();
}

void ImportDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("ImportText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ImportDialog::applyEnablingRules);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("文件路径："), this));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("FilePath"));
    pathRow->addWidget(m_path, 1);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("BrowseButton"));
    pathRow->addWidget(m_browse);
    layout->addLayout(pathRow);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString path = Pickers::instance().pickOpenFile(
            this, tr("数据导入"), m_path->text(), tr("数据文件(*.txt *.csv)"));
        if (path.isEmpty())
            return;
        m_path->setText(path);
        // Loaded explicitly, because setText does not emit textEdited and the handler below will
        // not see the new path.
        ErrorGuard::run([this, path] { loadFile(path); });
    });
    // Loads as soon as the typed path names an existing file; the incomplete paths on the way
    // there are ignored without a message.
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString &path) {
        if (QFileInfo(path).isFile())
            ErrorGuard::run([this, path] { loadFile(path); });
    });

    auto *row = new QHBoxLayout;
    auto *tableGroup = new QGroupBox(tr("数据库选择"), this);
    tableGroup->setObjectName(QStringLiteral("TableGroup"));
    auto *tableRow = new QHBoxLayout(tableGroup);
    // The position in this list is the value of TableId, which table() and setTable() rely on.
    const std::array<std::pair<const char *, QString>, 3> tables = {
        {{"ItemsRadio", tr("物品")}, {"MonstersRadio", tr("怪物")}, {"SkillsRadio", tr("技能")}}};
    for (int i = 0; i < 3; ++i) {
        m_tables[i] = new QRadioButton(tables[i].second, tableGroup);
        m_tables[i]->setObjectName(QLatin1String(tables[i].first));
        tableRow->addWidget(m_tables[i]);
    }
    // Ticked before the radios are connected: applyEnablingRules uses the clear and start buttons,
    // which do not exist yet.
    m_tables[0]->setChecked(true);
    row->addWidget(tableGroup);

    auto *boxes = new QVBoxLayout;
    m_empty = new QCheckBox(tr("导入前清空数据库"), this);
    m_empty->setObjectName(QStringLiteral("EmptyFirstBox"));
    m_empty->setToolTip(tr("物理清空准备导入的数据库\n不可恢复，请注意提前备份"));
    m_overwrite = new QCheckBox(tr("按物品序号覆盖导入(需刷新数据库)"), this);
    m_overwrite->setObjectName(QStringLiteral("OverwriteByIdxBox"));
    m_overwrite->setToolTip(tr("使用SQL按序号导入物品数据库\n需要手动刷新即可正常显示数据"));
    connect(m_overwrite, &QCheckBox::toggled, this, &ImportDialog::applyEnablingRules);
    boxes->addWidget(m_empty);
    boxes->addWidget(m_overwrite);
    row->addLayout(boxes);

    m_clear = new QPushButton(tr("清空文本"), this);
    m_clear->setObjectName(QStringLiteral("ClearTextButton"));
    m_clear->setToolTip(tr("清空文本框和选择的路径内容"));
    m_start = new QPushButton(tr("开始导入"), this);
    m_start->setObjectName(QStringLiteral("StartImportButton"));
    row->addWidget(m_clear);
    row->addWidget(m_start);
    layout->addLayout(row);
    connect(m_clear, &QPushButton::clicked, this, &ImportDialog::clearText);
    connect(m_start, &QPushButton::clicked, this,
        [this] { ErrorGuard::run([this] { startImport(); }); });
    // The overwrite box is for items only, whichever way the table changes.
    for (QRadioButton *radio : m_tables)
        connect(radio, &QRadioButton::toggled, this, &ImportDialog::applyEnablingRules);

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ImportGauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    layout->addWidget(m_gauge);
}

void ImportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepare();
}

// Runs at every showing, so the choice follows the table current in the main window. Without a
// host function the last choice stays.
void ImportDialog::prepare()
{
    if (m_host.currentTable)
        setTable(m_host.currentTable());
}

TableId ImportDialog::table() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_tables[i]->isChecked())
            return TableId(i);
    }
    return TableId::Items;
}

void ImportDialog::setTable(TableId table)
{
    m_tables[int(table)]->setChecked(true);
}

// Unticking a box here can call this method again through its toggled signal. That ends by itself,
// since the nested call finds the box already unticked and no further signal follows.
void ImportDialog::applyEnablingRules()
{
    const bool hasText = !m_text->toPlainText().trimmed().isEmpty();
    const bool items = table() == TableId::Items;
    // Unticked and not just disabled, because startImport reads the tick and not whether the box
    // is enabled.
    if (!items || !hasText)
        m_overwrite->setChecked(false);
    // Overwriting by Idx keeps the rows it overwrites, so it never goes with emptying.
    if (m_overwrite->isChecked())
        m_empty->setChecked(false);
    m_overwrite->setEnabled(hasText && items);
    // Depends on the overwrite box, so it comes after that box has been settled above.
    m_empty->setEnabled(hasText && !m_overwrite->isChecked());
    m_start->setEnabled(hasText);
    m_clear->setEnabled(hasText);
}

void ImportDialog::clearText()
{
    m_text->clear();
    // Clearing the path this way does not emit textEdited, so it starts no load.
    m_path->clear();
    applyEnablingRules();
}

bool ImportDialog::loadFile(const QString &path)
{
    // The old text goes even if the file then cannot be opened, so it is never taken for the new
    // file's content. The emptied box also makes applyEnablingRules untick the overwrite option,
    // which has to be chosen again after loading.
    m_text->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::instance().message(this, tr("提示"),
            ImportMessages::unreadableFile(
                GbkTextFile::shown(path), SystemError::explained(file.errorString())),
            Prompt::Icon::Warning);
        return false;
    }
    m_text->setPlainText(ImportParser::fileText(file.readAll()));
    return true;
}

// Turning work off hands the buttons and option boxes back to applyEnablingRules instead of
// enabling them all, because their state depends on the text and the table.
void ImportDialog::setWorking(bool working)
{
    m_text->setEnabled(!working);
    m_path->setEnabled(!working);
    m_browse->setEnabled(!working);
    for (QRadioButton *radio : m_tables)
        radio->setEnabled(!working);
    if (working) {
        m_start->setEnabled(false);
        m_clear->setEnabled(false);
        m_empty->setEnabled(false);
        m_overwrite->setEnabled(false);
    } else {
        applyEnablingRules();
    }
}

void ImportDialog::startImport()
{
    // Read once, so all notices of this import use the same mode; 0 stands in when the host gives
    // none.
    const int promptMode = m_host.promptMode ? m_host.promptMode() : 0;
    const TableId target = table();
    const ImportText text = ImportParser::prepare(m_text->toPlainText());
    if (text.headerRemoved) {
        // Takes the header line out of the box as well, so the user sees what is imported. This
        // happens before the checks below, so the line is gone even if the import is then refused.
        // The parsed text is already complete and is not affected.
        QStringList lines = ImportParser::lines(m_text->toPlainText());
        lines.removeFirst();
        m_text->setPlainText(lines.join(u'\n'));
    }
    if (text.status == ImportText::Status::Empty) {
        Notify(ImportMessages::emptyText(), promptMode, 2);
        return;
    }
    if (text.status == ImportText::Status::NoSeparator) {
        Notify(ImportMessages::noSeparator(), promptMode, 2);
        Notify(ImportMessages::changeSeparator(), promptMode, 2);
        return;
    }
    // A missing host function and a table that is not open end in the same warning.
    Dataset *dataset = m_host.dataset ? m_host.dataset(target) : nullptr;
    if (!dataset) {
        Prompt::instance().message(
            this, tr("提示"), tr("数据表未打开，不能导入"), Prompt::Icon::Warning);
        return;
    }

    TextImportOptions options;
    options.table = target;
    options.emptyFirst = m_empty->isChecked();
    // Tests the table again, so overwriting by Idx can never reach monsters or skills even if the
    // tick were left over.
    options.overwriteByIdx = m_overwrite->isChecked() && target == TableId::Items;
    // The backup function is passed on when the host both offers the choice and says yes;
    // otherwise the option keeps its default.
    if (m_host.backupBeforeImport && m_host.backupBeforeImport())
        options.backup = m_host.importBackup;

    // Comes before the run so that the user cannot alter the text, table or options while rows are
    // being written.
    setWorking(true);
    ProgressPump pump(m_gauge);
    // Empty at first, so the first report always sets the caption; after that it changes just when
    // the phase does.
    std::optional<ImportPhase> shownPhase;
    const Outcome<ImportedRows> result = TextImport::run(
        *dataset, text, options, [&](ImportPhase phase, qint64 done, qint64 total) {
            if (phase != shownPhase) {
                shownPhase = phase;
                m_start->setText(phase == ImportPhase::Emptying ? tr("正在清空") : tr("正在导入"));
            }
            pump(done, total);
        });
    // Gauge, caption and controls are restored before the outcome is examined, so failure and
    // success both leave a usable dialog.
    m_gauge->setValue(0);
    m_start->setText(tr("开始导入"));
    setWorking(false);

    // The text and the ticks stay after a failure, so the user can correct something and start
    // again.
    if (!result.ok()) {
        Prompt::instance().message(this, tr("提示"),
            TextImport::failureNotice(target, result.message()), Prompt::Icon::Warning);
        return;
    }
    // A successful run can still have left out some lines; these go to a file and do not turn the
    // import into a failure.
    const QStringList &errorLines = result.value().errorLines;
    if (!errorLines.isEmpty()) {
        const QString path = QDir(WritableFolder::defaultFolder().folder)
                                 .filePath(ImportErrorList::fileName(target));
        // The rows are already imported at this point, so a list that cannot be saved brings a
        // warning and the method carries on.
        const bool saved = ErrorGuard::run([&] { ImportErrorList::save(path, errorLines); },
            [this](const QString &message, ToolkitError::Kind) {
                Prompt::instance().message(this, tr("提示"),
                    ImportMessages::errorListNotSaved(message), Prompt::Icon::Warning);
            });
        if (saved) {
            Prompt::instance().message(this, tr("提示"),
                tr("有 %1 项内容未能导入，错误信息已保存到：\r\n%2")
                    .arg(errorLines.size())
                    .arg(GbkTextFile::shown(path)),
                Prompt::Icon::Information);
            // Opened only after a successful save, since otherwise there may be no file or an old
            // one.
            SystemOpener::instance().open(QUrl::fromLocalFile(path));
        }
    }
    // Clearing the text disables the start button, which keeps the same rows from being imported
    // twice by a second click. The ticks go too, so the next import does not empty the table
    // unless that is chosen anew.
    m_text->clear();
    m_empty->setChecked(false);
    m_overwrite->setChecked(false);
    Notify(TextImport::successNotice(target), promptMode, 1);
}
