// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/exportdialog.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "common/ui/pickers.h"
#include "common/ui/systemopener.h"
#include "data/dataset.h"
#include "data/tabledescriptor.h"
#include "exchange/gbktextfile.h"
#include "exchange/writablefolder.h"
#include "shell/notify.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "windows/progresspump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
/// The decoration choices, in the order of the drop-down list.
enum Decoration { NoDecoration, BeforeName, AfterName, BothSides };
} // namespace

// The store is kept by reference and must outlive the dialog. Only the widgets are built here; the
// stored options and the field list are read by prepare() each time the dialog is shown.
ExportDialog::ExportDialog(SettingsStore &store, ExchangeHost host, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(tr("数据导出"));
    build();
}

void ExportDialog::build()
{
    auto *outer = new QVBoxLayout(this);
    // Everything but the progress bar sits in this one widget, so runExport() can disable all the
    // inputs with a single call while the bar stays active.
    m_controls = new QWidget(this);
    outer->addWidget(m_controls);
    auto *layout = new QVBoxLayout(m_controls);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("导出目录："), m_controls));
    m_folder = new QLineEdit(m_controls);
    m_folder->setObjectName(QStringLiteral("ExportDir"));
    folderRow->addWidget(m_folder, 1);
    auto *pick = new QPushButton(QStringLiteral("..."), m_controls);
    pick->setObjectName(QStringLiteral("ExportDirButton"));
    folderRow->addWidget(pick);
    layout->addLayout(folderRow);
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString folder = Pickers::instance().pickFolder(
            this, QStringLiteral("Select folder"), m_folder->text());
        // An empty result keeps the folder already typed.
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });

    auto *separatorRow = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other. The separators have m_controls to
    // themselves, while the tables and the formats each have their own group box; moving one set
    // into another's parent would merge the choices.
    m_semicolon = new QRadioButton(tr("分号"), m_controls);
    m_semicolon->setObjectName(QStringLiteral("SemicolonRadio"));
    m_semicolon->setChecked(true);
    m_comma = new QRadioButton(tr("逗号"), m_controls);
    m_comma->setObjectName(QStringLiteral("CommaRadio"));
    separatorRow->addWidget(m_semicolon);
    separatorRow->addWidget(m_comma);
    separatorRow->addStretch();
    layout->addLayout(separatorRow);

    auto *decorationRow = new QHBoxLayout;
    decorationRow->addWidget(new QLabel(tr("导出名字时替换符号位置："), m_controls));
    m_decoration = new QComboBox(m_controls);
    m_decoration->setObjectName(QStringLiteral("DecorationBox"));
    // The entries must keep the order of the Decoration enum, because the current index is
    // compared with its values.
    m_decoration->addItems({tr("不使用"), tr("名称前"), tr("名称后"), tr("名称前后")});
    decorationRow->addWidget(m_decoration);
    decorationRow->addWidget(new QLabel(tr("前："), m_controls));
    m_before = new QLineEdit(m_controls);
    m_before->setObjectName(QStringLiteral("BeforeEdit"));
    decorationRow->addWidget(m_before);
    decorationRow->addWidget(new QLabel(tr("后："), m_controls));
    m_after = new QLineEdit(m_controls);
    m_after->setObjectName(QStringLiteral("AfterEdit"));
    decorationRow->addWidget(m_after);
    layout->addLayout(decorationRow);
    connect(m_decoration, &QComboBox::currentIndexChanged, this, &ExportDialog::updateDecoration);
    // textEdited reports typing only, so the setText() calls in prepare() do not write the stored
    // texts straight back.
    connect(m_before, &QLineEdit::textEdited, this, [this] { storeDecoration(true); });
    connect(m_after, &QLineEdit::textEdited, this, [this] { storeDecoration(false); });
    // The first index was set before the connection above existed, so the two boxes need this call
    // to start disabled.
    updateDecoration();

    auto *tableGroup = new QGroupBox(tr("数据库选择"), m_controls);
    tableGroup->setObjectName(QStringLiteral("TableGroup"));
    auto *tableRow = new QHBoxLayout(tableGroup);
    // The order must match the values of TableId: table() and setTable() convert between array
    // index and table by a plain cast, so index 1 is the monsters table.
    const std::array<std::pair<const char *, QString>, 3> tables = {
        {{"ItemsRadio", tr("物品")}, {"MonstersRadio", tr("怪物")}, {"SkillsRadio", tr("技能")}}};
    for (int i = 0; i < 3; ++i) {
        m_tables[i] = new QRadioButton(tables[i].second, tableGroup);
        m_tables[i]->setObjectName(QLatin1String(tables[i].first));
        tableRow->addWidget(m_tables[i]);
    }
    // Checked before the connections are made, because the handler fills m_field, which is created
    // further down and is still null here.
    m_tables[0]->setChecked(true);
    // The field list follows the chosen table, however it is chosen (mouse, keys).
    for (QRadioButton *radio : m_tables) {
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            // A change of table toggles two buttons, the old one off and the new one on; only the
            // second refills the list.
            if (on)
                ErrorGuard::run([this] { fillFields(); });
        });
    }
    layout->addWidget(tableGroup);

    auto *optionRow = new QHBoxLayout;
    m_showAfter = new QCheckBox(tr("导出后显示内容"), m_controls);
    m_showAfter->setObjectName(QStringLiteral("ShowAfterExport"));
    m_closeAfter = new QCheckBox(tr("导出后关闭本窗口"), m_controls);
    m_closeAfter->setObjectName(QStringLiteral("CloseAfterExport"));
    optionRow->addWidget(m_showAfter);
    optionRow->addWidget(m_closeAfter);
    layout->addLayout(optionRow);
    // clicked is emitted for the user's action but not for setChecked(), so loading the flags in
    // prepare() does not store them again.
    connect(m_showAfter, &QCheckBox::clicked, this,
        [this](bool on) { m_store.writeFlag(Setting::exportOpensResult, on); });
    connect(m_closeAfter, &QCheckBox::clicked, this,
        [this](bool on) { m_store.writeFlag(Setting::exportClosesWindow, on); });

    m_formatGroup = new QGroupBox(m_controls);
    m_formatGroup->setObjectName(QStringLiteral("FormatGroup"));
    auto *formatRow = new QHBoxLayout(m_formatGroup);
    m_txt = new QRadioButton(QStringLiteral("TXT"), m_formatGroup);
    m_txt->setObjectName(QStringLiteral("TxtRadio"));
    m_txt->setChecked(true);
    m_csv = new QRadioButton(QStringLiteral("CSV"), m_formatGroup);
    m_csv->setObjectName(QStringLiteral("CsvRadio"));
    formatRow->addWidget(m_txt);
    formatRow->addWidget(m_csv);
    layout->addWidget(m_formatGroup);
    // One connection is enough: the two formats exclude each other, so choosing CSV also toggles
    // this button.
    connect(m_txt, &QRadioButton::toggled, this, &ExportDialog::updateFormatCaption);
    updateFormatCaption();

    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(tr("字段选择："), m_controls));
    m_field = new QComboBox(m_controls);
    m_field->setObjectName(QStringLiteral("FieldBox"));
    fieldRow->addWidget(m_field, 1);
    layout->addLayout(fieldRow);

    m_forceAll = new QCheckBox(tr("强制导出时全部导出"), m_controls);
    m_forceAll->setObjectName(QStringLiteral("ForceAllBox"));
    m_forceAll->setToolTip(tr("默认导出表格显示的内容，勾选则强制导出所有"));
    layout->addWidget(m_forceAll);

    auto *note = new QLabel(
        tr("导出名称仅支持TXT\n导出的内容为当前显示的内容\n如已过滤或者搜索，则不会全部导出"),
        m_controls);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(tr("导出"), m_controls);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    auto *fieldButton = new QPushButton(tr("仅导出字段"), m_controls);
    fieldButton->setObjectName(QStringLiteral("FieldExportButton"));
    buttons->addWidget(exportButton);
    buttons->addWidget(fieldButton);
    layout->addLayout(buttons);
    auto *other = new QGroupBox(tr("其他导出"), m_controls);
    auto *otherRow = new QHBoxLayout(other);
    auto *categoryButton = new QPushButton(tr("导出物品分类"), other);
    categoryButton->setObjectName(QStringLiteral("CategoryExportButton"));
    otherRow->addWidget(categoryButton);
    layout->addWidget(other);
    connect(exportButton, &QPushButton::clicked, this,
        [this] { ErrorGuard::run([this] { exportTable(); }); });
    connect(fieldButton, &QPushButton::clicked, this,
        [this] { ErrorGuard::run([this] { exportField(); }); });
    connect(categoryButton, &QPushButton::clicked, this,
        [this] { ErrorGuard::run([this] { exportCategories(); }); });

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ExportGauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    outer->addWidget(m_gauge);
}

void ExportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ErrorGuard::run([this] { prepare(); });
}

void ExportDialog::prepare()
{
    // The table comes first because the field list depends on it.
    if (m_host.currentTable)
        setTable(m_host.currentTable());
    // Needed although setTable() can trigger a fill through the toggled signal: when the radio
    // button is already checked, nothing is emitted, yet the dataset may have been opened or
    // changed since the last show.
    fillFields();
    // Only these two flags and the two texts are restored from the store. Folder, separator,
    // format and decoration position keep what they had when the dialog was last open.
    m_showAfter->setChecked(m_store.readFlag(Setting::exportOpensResult));
    m_closeAfter->setChecked(m_store.readFlag(Setting::exportClosesWindow));
    m_before->setText(m_store.readText(Setting::exportPrefix));
    m_after->setText(m_store.readText(Setting::exportSuffix));
}

TableId ExportDialog::table() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_tables[i]->isChecked())
            return TableId(i);
    }
    return TableId::Items;
}

void ExportDialog::setTable(TableId table)
{
    // Checking one button unchecks the others of the group and, if the table changes, refills the
    // field list through the toggled handler.
    m_tables[int(table)]->setChecked(true);
}

void ExportDialog::fillFields()
{
    m_field->clear();
    const Dataset *dataset = m_host.dataset ? m_host.dataset(table()) : nullptr;
    if (!dataset)
        return;
    m_field->addItems(dataset->fieldNames());
    const int name = describe(table()).nameFieldIndex;
    if (name < m_field->count())
        m_field->setCurrentIndex(name);
}

void ExportDialog::updateFormatCaption()
{
    m_formatGroup->setTitle(m_txt->isChecked() ? tr("导出格式 文本文档格式")
                                               : tr("导出格式 兼容格式：支持Excle、WPS表格等"));
}

void ExportDialog::updateDecoration()
{
    // A box is editable only while its position is in use; its text is kept meanwhile, and
    // runExport() makes the same test before using it.
    const int choice = m_decoration->currentIndex();
    m_before->setEnabled(choice == BeforeName || choice == BothSides);
    m_after->setEnabled(choice == AfterName || choice == BothSides);
}

void ExportDialog::storeDecoration(bool before)
{
    // An emptied box is stored as its default, "/" before the name or "\" after it. The box itself
    // is not touched, so the default appears in it at the next prepare(), while an export run
    // until then takes the empty text.
    const QString text = (before ? m_before : m_after)->text();
    if (before)
        m_store.writeText(Setting::exportPrefix, text.isEmpty() ? QStringLiteral("/") : text);
    else
        m_store.writeText(Setting::exportSuffix, text.isEmpty() ? QStringLiteral("\\") : text);
}

void ExportDialog::exportTable()
{
    runExport(m_csv->isChecked() ? ExportFormat::Csv : ExportFormat::Txt, table());
}

void ExportDialog::exportField()
{
    // The TXT or CSV choice plays no part here; the field is the one selected in the combo box.
    runExport(ExportFormat::Field, table());
}

void ExportDialog::exportCategories()
{
    // Categories are taken from the items table, whichever table is chosen in the dialog.
    runExport(ExportFormat::Categories, TableId::Items);
}

void ExportDialog::runExport(ExportFormat format, TableId table)
{
    const auto failed = [this](const QString &message, ToolkitError::Kind) {
        Prompt::instance().message(
            this, tr("提示"), tr("导出失败：%1").arg(message), Prompt::Icon::Warning);
    };
    Dataset *dataset = m_host.dataset ? m_host.dataset(table) : nullptr;
    if (!dataset) {
        failed(tr("数据表未打开"), ToolkitError::Kind::Missing);
        return;
    }
    TextExportOptions options;
    options.table = table;
    options.format = format;
    options.separator = m_comma->isChecked() ? u',' : u';';
    if (m_host.hiddenColumns)
        options.hiddenFields = m_host.hiddenColumns(table);
    options.field = m_field->currentText();
    const int decoration = m_decoration->currentIndex();
    if (decoration == BeforeName || decoration == BothSides)
        options.before = m_before->text();
    if (decoration == AfterName || decoration == BothSides)
        options.after = m_after->text();
    options.allRows = m_forceAll->isChecked();

    QString where;
    options.folder = m_folder->text().trimmed();
    if (options.folder.isEmpty()) {
        const WritableFolder::Choice choice = WritableFolder::defaultFolder();
        options.folder = choice.folder;
        if (choice.fellBack)
            where = tr("\r\n程序目录不能写入，文件已保存到：%1")
                        .arg(GbkTextFile::shown(choice.folder));
    }

    std::optional<Outcome<ExportedFiles>> result;
    m_controls->setEnabled(false);
    ProgressPump pump(m_gauge);
    const bool ran = ErrorGuard::run(
        [&] {
            result = TextExport::run(
                *dataset, options, [&pump](qint64 at, qint64 total) { pump(at, total); });
        },
        failed);
    m_gauge->setValue(0);
    m_controls->setEnabled(true);
    if (!ran)
        return;
    if (!result->ok()) {
        failed(result->message(), result->kind());
        return;
    }
    const QStringList &files = result->value().files;

    Notify(TextExport::notice(options) + where, m_host.promptMode ? m_host.promptMode() : 0, 1);
    if (m_showAfter->isChecked() && format != ExportFormat::Categories && !files.isEmpty())
        SystemOpener::instance().open(QUrl::fromLocalFile(files.first()));
    if (m_closeAfter->isChecked())
        accept();
}
