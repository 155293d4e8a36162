// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/conversiondialog.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "data/dataset.h"
#include "data/serverpaths.h"
#include "data/tabledescriptor.h"
#include "exchange/databasegenerator.h"
#include "shell/datamodule.h"
#include "shell/notify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Long loops let the window repaint this often, not after every row.
constexpr qint64 eventIntervalMs = 50;

QLabel *blueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

} // namespace

// Keeps references to `data` and `state`, so both must outlive the dialog. The start button begins
// disabled because no table is checked yet; updateStart enables it.
ConversionDialog::ConversionDialog(
    DataModule &data, EditorState &state, std::function<QString()> serverDirectory, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_state(state)
    , m_serverDirectory(std::move(serverDirectory))
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(tr("数据库转换与生成"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *engineGroup = new QGroupBox(tr("引擎选择"), this);
    auto *engineLayout = new QVBoxLayout(engineGroup);
    m_engine = new QComboBox(engineGroup);
    m_engine->setObjectName(QStringLiteral("EngineBox"));
    // The position carries the meaning: start refuses 0 and takes 1 as Gee and 2 as Gom, and the
    // hints in engineChanged follow the same order.
    m_engine->addItems({tr("请选择引擎类型"), QStringLiteral("Gee"), QStringLiteral("Gom")});
    m_hint = blueLabel(tr("未选择任何引擎"), engineGroup);
    m_hint->setObjectName(QStringLiteral("EngineHint"));
    engineLayout->addWidget(m_engine);
    engineLayout->addWidget(m_hint);
    layout->addWidget(engineGroup);

    auto *tableGroup = new QGroupBox(tr("需要转换的数据库"), this);
    auto *tableLayout = new QHBoxLayout(tableGroup);
    const std::array<std::pair<const char *, QString>, 3> tables
        = {{{"ItemsBox", tr("物品")}, {"MonstersBox", tr("怪物")}, {"SkillsBox", tr("技能")}}};
    // The number of a TableId indexes `tables`, `m_tables` and `m_filters` alike, so the entries
    // above must stand in the order of the enum.
    for (TableId table : allTables) {
        auto *box = new QCheckBox(tables[int(table)].second, tableGroup);
        box->setObjectName(QLatin1String(tables[int(table)].first));
        tableLayout->addWidget(box);
        m_tables[int(table)] = box;
        connect(box, &QCheckBox::clicked, this, &ConversionDialog::updateStart);
    }
    layout->addWidget(tableGroup);

    auto *formGroup = new QGroupBox(tr("数据库类型（可选项）"), this);
    auto *formLayout = new QHBoxLayout(formGroup);
    formLayout->addWidget(new QLabel(tr("数据库类型："), formGroup));
    m_form = new QComboBox(formGroup);
    m_form->setObjectName(QStringLiteral("FormBox"));
    // start picks the StorageForm by position, so these entries and its `forms` array must keep
    // the same order.
    m_form->addItems({QStringLiteral("BDE"), QStringLiteral("Access"), QStringLiteral("SQLite")});
    formLayout->addWidget(m_form, 1);
    layout->addWidget(formGroup);

    auto *otherGroup = new QGroupBox(tr("其他（可选项）"), this);
    auto *otherLayout = new QVBoxLayout(otherGroup);
    const QString hint = tr("生成新的数据库，仅导入当前已经打开的数据内容");
    m_import = new QCheckBox(tr("生成后导入现有数据"), otherGroup);
    m_import->setObjectName(QStringLiteral("ImportBox"));
    m_import->setToolTip(hint);
    m_backupBox = new QCheckBox(tr("导入前备份"), otherGroup);
    m_backupBox->setObjectName(QStringLiteral("BackupBox"));
    m_backupBox->setToolTip(hint);
    m_backupBox->setChecked(true);
    otherLayout->addWidget(m_import);
    otherLayout->addWidget(m_backupBox);
    layout->addWidget(otherGroup);

    layout->addWidget(blueLabel(tr("所有转换后的数据库文件字段都已扩展字符串长度！"), this));
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(tr("导入进度"), this));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);

    m_start = new QPushButton(tr("开始执行"), this);
    m_start->setObjectName(QStringLiteral("StartButton"));
    m_start->setEnabled(false);
    layout->addWidget(m_start);

    connect(m_engine, &QComboBox::currentIndexChanged, this, &ConversionDialog::engineChanged);
    connect(m_start, &QPushButton::clicked, this, [this] { ErrorGuard::run([this] { start(); }); });
}

// QT_TR_NOOP only marks the texts for translation; tr looks them up at each change. The range
// check also covers -1, which a combo box reports when no entry is current.
void ConversionDialog::engineChanged(int index)
{
    static const char *const hints[] = {QT_TR_NOOP("未选择任何引擎"),
        QT_TR_NOOP("支持BDE和SQLite互转"), QT_TR_NOOP("支持BDE和Access互转")};
    if (index >= 0 && index < 3)
        m_hint->setText(tr(hints[index]));
}

// One checked table is enough. A missing engine does not disable the button; start answers it with
// a message.
void ConversionDialog::updateStart()
{
    bool any = false;
    for (QCheckBox *box : m_tables)
        any = any || box->isChecked();
    m_start->setEnabled(any);
}

// Escape and the window's close button both end up here, so ignoring the call blocks both.
void ConversionDialog::reject()
{
    // The run holds the editor's tables; it ends before the dialog does.
    if (!m_running)
        QDialog::reject();
}

// Collects the choices into GenerationOptions, runs the generator to its end within this call and
// reports the outcome. The order counts: the callbacks are set and open edits posted before the
// dialog is locked and the run begins.
void ConversionDialog::start()
{
    if (m_engine->currentIndex() <= 0) {
        Prompt::instance().message(
            this, tr("提示"), tr("请选择要生成的引擎类型"), Prompt::Icon::Warning);
        return;
    }
    GenerationOptions options;
    options.serverDirectory = m_serverDirectory();
    options.engine = m_engine->currentIndex() == 1 ? Engine::Gee : Engine::Gom;
    static const StorageForm forms[]
        = {StorageForm::Paradox, StorageForm::Access, StorageForm::Sqlite};
    // An index of -1, for no current entry, is raised to 0 and gives Paradox.
    options.form = forms[qBound(0, m_form->currentIndex(), 2)];
    for (TableId table : allTables) {
        if (m_tables[int(table)]->isChecked())
            options.tables.append(describe(table).tableName);
    }
    options.importExisting = m_import->isChecked();
    options.backupFirst = m_backupBox->isChecked();
    options.source.form = m_state.connectionMode;
    // Kept in the member as well, because reopenTable builds the path of the new file from it
    // during the run.
    m_databaseDirectory = ServerPaths::databaseDirectory(options.serverDirectory);
    options.source.databaseDirectory = m_databaseDirectory;
    // An empty name is not copied, so the name that the options start with stays in force; the
    // same holds for SQLite below.
    if (!m_state.accessFileName.isEmpty())
        options.source.accessFileName = m_state.accessFileName;
    if (!m_state.sqliteFileName.isEmpty())
        options.source.sqliteFileName = m_state.sqliteFileName;
    // The backup callback writes here through a reference, which holds because the generator is
    // gone before this function returns. It stays empty when no backup was made, and the notice
    // then names no backup folder.
    QString backupFolder;
    if (m_backup) {
        // Reduces the backup's outcome to success or failure, passing the reason on, and keeps the
        // folder for the notice.
        options.backup = [this, &backupFolder](const QString &prefix) -> Outcome<> {
            const Outcome<BackupFolder> made = m_backup(prefix);
            if (!made.ok())
                return Outcome<>::failed(made.failure());
            backupFolder = made.value().folder;
            return Outcome<>::success();
        };
    }
    options.releaseTable = [this](const QString &table) { releaseTable(table); };
    options.reopenTable = [this](const QString &table) { reopenTable(table); };
    options.progress = [this](const GenerationProgress &progress) { showProgress(progress); };

    // The rows are read from the files: an edit still open in a grid is written first.
    if (options.importExisting) {
        for (const QString &name : std::as_const(options.tables)) {
            // The dereference relies on tableNamed knowing each name that describe gave above.
            Dataset *dataset = m_data.currentDataset(*tableNamed(name));
            if (dataset && dataset->state() != Dataset::State::Browse)
                dataset->post();
        }
    }

    // showProgress handles events in the middle of the run, so clicks could arrive then. Disabling
    // the dialog stops them from starting a second run or changing the choices, and `m_running`
    // makes reject do nothing.
    m_running = true;
    setEnabled(false);
    m_sinceEvents.start();
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(std::move(options)).run();
    setEnabled(true);
    m_running = false;

    if (result.ok()) {
        Notify(result.value().notice + replacementNote(result.value().replaced, backupFolder),
            m_state.promptMode, 3);
    } else if (DatabaseGenerator::isMissingServer(result.failure())) {
        Notify(result.message(), m_state.promptMode, 3);
    } else {
        // Said in a box whatever the prompt mode: nothing was made, or the run stopped half way.
        Prompt::instance().message(this, tr("提示"), result.message(), Prompt::Icon::Warning);
    }
}

// Each part begins with its own line break, as the result is appended directly to the generator's
// notice. Nothing replaced gives an empty text, which leaves that notice as it is.
QString ConversionDialog::replacementNote(const QStringList &replaced, const QString &backupFolder)
{
    if (replaced.isEmpty())
        return {};
    QStringList shown;
    for (const QString &path : replaced)
        shown << QDir::toNativeSeparators(path);
    QString note = tr("\r\n正在使用的数据表已换成新的：%1").arg(shown.join(tr("、")));
    if (!backupFolder.isEmpty())
        note += tr("\r\n换之前的数据表已备份到：%1").arg(QDir::toNativeSeparators(backupFolder));
    return note;
}

// Called from inside the generator's run. Steps other than a copied row leave the bar alone but
// still give the window its turn. With calls 10 ms apart, events are handled at about every fifth
// call.
void ConversionDialog::showProgress(const GenerationProgress &progress)
{
    if (progress.step == GenerationProgress::Step::RowCopied) {
        // One bar per row, filled by its fields, as the row is copied whole.
        m_progress->setRange(0, qMax(progress.fields, 1));
        // The lower limit of 1 matters for a row without fields: a range of 0 to 0 would turn the
        // bar into a busy indicator.
        m_progress->setValue(qMax(progress.fields, 1));
    }
    if (m_sinceEvents.elapsed() >= eventIntervalMs) {
        QCoreApplication::processEvents();
        // Restarted after the events, so the time they took does not count towards the next
        // interval.
        m_sinceEvents.restart();
    }
}

// Saves the filter text and its switch before closing, for reopenTable. A table that is not open
// saves an empty filter, which also clears what an earlier run left in its place.
void ConversionDialog::releaseTable(const QString &table)
{
    const auto id = tableNamed(table);
    if (!id)
        return;
    const Dataset *dataset = m_data.currentDataset(*id);
    m_filters[int(*id)] = dataset ? std::pair(dataset->filter(), dataset->isFiltered())
                                  : std::pair(QString(), false);
    m_data.CloseParadoxTable(*id);
}

// Opens the new file and gives it the filter saved by releaseTable, which must have run for this
// table first. The dataset is asked for again after the open instead of being kept across the
// close. An empty filter text leaves nothing to restore.
void ConversionDialog::reopenTable(const QString &table)
{
    const auto id = tableNamed(table);
    if (!id)
        return;
    m_data.OpenParadoxTable(*id, StorageForms::paradoxTablePath(m_databaseDirectory, table));
    Dataset *dataset = m_data.currentDataset(*id);
    const auto &[filter, filtered] = m_filters[int(*id)];
    if (!dataset || filter.isEmpty())
        return;
    // A filter on a field the new layout lacks is dropped, as a reload drops it.
    try {
        // The text goes first: if it is refused with a ToolkitError, the switch is never touched.
        dataset->setFilter(filter);
        dataset->setFiltered(filtered);
    } catch (const ToolkitError &) {
    }
}
