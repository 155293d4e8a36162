// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/roweditor.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "presentation/itemrenumbering.h"
#include "shell/datamodule.h"
#include "shell/edithistory.h"
#include "shell/notify.h"
#include "shell/rowcommands.h"
#include "widgets/datagrid.h"
#include "windows/progresspump.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QWidget>

// Carries row commands, item sorting, undo and redo from the window to the dataset of one table. A
// table's menu, edit history and row buffer sit in arrays indexed by int(table), so the pages do
// not share them. Work that can be refused goes through attempt(), which turns an error into a
// warning box; work that renumbers items also runs between PXA() and PXB(), with m_busy set.
// Events are still handled during that stretch, so sortItems(), run(), undo() and redo() return
// early while m_busy is set.
RowEditor::RowEditor(
    RowEditorHost host, DataModule &data, const EditorState &state, QWidget *window)
    : QObject(window)
    , m_host(std::move(host))
    , m_data(data)
    , m_state(state)
    , m_window(window)
{
    setObjectName(QStringLiteral("RowEditor"));
    for (TableId table : allTables) {
        // The menu is parented to its grid, not to this object, so the grid deletes it.
        auto *menu = new RowMenu(table, m_host.grid(table));
        m_menus[int(table)] = menu;
        connect(menu, &RowMenu::chosen, this,
            [this, table](RowMenu::Command command) { run(table, command); });
        auto *history = new EditHistory(this);
        m_histories[int(table)] = history;
        connect(history, &EditHistory::changed, this, &RowEditor::updateActions);
    }
    connect(&m_data, &DataModule::bindingsChanged, this, &RowEditor::followDatasets);

    m_undo = new QAction(tr("撤销"), this);
    m_undo->setObjectName(QStringLiteral("UndoAction"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = new QAction(tr("重做"), this);
    m_redo->setObjectName(QStringLiteral("RedoAction"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(m_undo, &QAction::triggered, this, &RowEditor::undo);
    connect(m_redo, &QAction::triggered, this, &RowEditor::redo);
    // Needs the histories and both actions made above. It already asks the host for the current
    // table, so host.currentTable has to work during construction.
    updateActions();
}

RowEditor::~RowEditor() = default;

void RowEditor::followDatasets()
{
    // A load starts every table's history afresh.
    for (TableId table : allTables)
        m_histories[int(table)]->follow(m_data.currentDataset(table));
}

// Reads the shown table afresh on each call. Nothing in this class notices a page switch, so the
// window has to call it then.
void RowEditor::updateActions()
{
    const TableId table = m_host.currentTable();
    m_undo->setEnabled(!m_busy && history(table)->canUndo());
    m_redo->setEnabled(!m_busy && history(table)->canRedo());
}

void RowEditor::setBusy(bool busy)
{
    // Set before the calls below, since updateActions() reads it.
    m_busy = busy;
    // The tables, the folder box and every dialog are out of reach while rows are walked.
    m_host.holdStill(busy);
    updateActions();
}

void RowEditor::refuse(const QString &what, const QString &reason)
{
    // Both texts go into one arg() call, so a %1 or %2 inside the reason is not taken for a
    // placeholder.
    Prompt::instance().message(
        m_window, tr("提示"), tr("%1失败：%2").arg(what, reason), Prompt::Icon::Warning);
}

bool RowEditor::attempt(const QString &what, const std::function<void()> &work)
{
    return ErrorGuard::run(
        work, [&](const QString &message, ToolkitError::Kind) { refuse(what, message); });
}

QString RowEditor::waitingCaption(const QString &what)
{
    return tr("正在%1请稍后..").arg(what);
}

QStringList RowEditor::waitingCaptions()
{
    QStringList captions;
    // These words have to match what sortItems() and the renumbering commands in run() pass to
    // PXA(); a new renumbering command needs its entry here.
    for (const QString &what : {tr("排序"), tr("粘贴"), tr("追加数据"), tr("删除")})
        captions << waitingCaption(what);
    return captions;
}

void RowEditor::PXA(const QString &what)
{
    m_host.showWaiting(waitingCaption(what));
    setBusy(true);
    // Override cursors stack, so this needs exactly one restoreOverrideCursor(), which PXB()
    // makes.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Drawn at once as it now is: disabled controls look disabled before the walk begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RowEditor::PXB(bool notify)
{
    QGuiApplication::restoreOverrideCursor();
    setBusy(false);
    m_host.showWaiting(QString());
    if (notify)
        Notify(tr("排序完成！"), m_state.promptMode, 1);
}

void RowEditor::sortItems()
{
    Dataset *items = m_data.currentDataset(TableId::Items);
    if (!items || m_busy)
        return;
    // Refused before anything is lifted or disabled.
    if (!attempt(tr("物品排序"), [items] { items->ensureWritable(); }))
        return;
    PXA(tr("排序"));
    ProgressPump pump(nullptr);
    ItemRenumbering renumbering(*items, std::ref(pump));
    renumbering.setDisplaySuspended(m_state.connectionMode != StorageForm::Access);
    const bool done = attempt(tr("物品排序"), [&] { renumbering.run(); });
    // Reached after a failed walk too, so the window comes back either way; the notice is shown
    // when the walk succeeded.
    PXB(done);
}

QString RowEditor::RowToText(DataGrid *grid) const
{
    const Dataset *dataset = grid->dataset();
    if (!dataset)
        return {};
    QList<int> order;
    const QHeaderView *header = grid->horizontalHeader();
    // Maps screen position to column index: with the third of three columns dragged to the front,
    // order is 2, 0, 1. Hidden columns are counted as well.
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    return RowBuffer::ofCurrentRow(*dataset).text(order);
}

void RowEditor::run(TableId table, RowMenu::Command command)
{
    using Command = RowMenu::Command;
    Dataset *dataset = m_data.currentDataset(table);
    if (!dataset || m_busy)
        return;
    DataGrid *grid = m_host.grid(table);
    RowMenu *rowMenu = m_menus[int(table)];
    const bool items = table == TableId::Items;
    // Indexed by the command's number, so the order has to follow RowMenu::Command: Delete is 4
    // and gives "删除".
    static const char *const names[]
        = {QT_TR_NOOP("复制"), QT_TR_NOOP("剪切"), QT_TR_NOOP("粘贴"), QT_TR_NOOP("追加数据"),
            QT_TR_NOOP("删除"), QT_TR_NOOP("插入空白行"), QT_TR_NOOP("追加空白行")};
    const QString what = tr(names[int(command)]);
    // The commands that renumber walk every item and hold the window still meanwhile.
    const bool renumbers = items
        && (command == Command::Paste || command == Command::AppendData
            || command == Command::Delete);
    // Asked before PXA(), so that a refusal leaves the window as it was and shows no waiting
    // caption.
    if (renumbers && !attempt(what, [dataset] { dataset->ensureWritable(); }))
        return;
    if (renumbers)
        PXA(what);
    // Releases the window on the way out of this function. Declared before the pump and the
    // commands, it runs after both are destroyed.
    const auto restore = qScopeGuard([this, renumbers] {
        if (renumbers)
            PXB(false);
    });
    ProgressPump pump(nullptr);
    RowCommands commands(*dataset, items, std::ref(pump));
    attempt(what, [&] {
        switch (command) {
        case Command::Copy:
            // An empty table leaves the former buffer and clipboard in place. The return ends the
            // work passed to attempt(), not run() itself.
            if (dataset->recordCount() == 0)
                return;
            m_buffers[int(table)] = RowBuffer::ofCurrentRow(*dataset);
            QGuiApplication::clipboard()->setText(RowToText(grid));
            rowMenu->enablePaste();
            break;
        case Command::Cut: {
            // Taken before cut(), while the row is still the current one.
            const QString text = RowToText(grid);
            RowBuffer cut = commands.cut();
            // Nothing was cut: buffer, clipboard and menu stay as they were.
            if (cut.isEmpty())
                return;
            m_buffers[int(table)] = std::move(cut);
            QGuiApplication::clipboard()->setText(text);
            rowMenu->enablePaste();
            break;
        }
        case Command::Paste:
            commands.YJSJ_BDE(m_buffers[int(table)], false, false);
            break;
        case Command::AppendData:
            commands.YJSJ_BDE(m_buffers[int(table)], true, items);
            break;
        case Command::Delete:
            commands.deleteRow();
            break;
        case Command::InsertBlank:
        case Command::AppendBlank:
            commands.insertBlank(command == Command::AppendBlank);
            break;
        }
    });
}

void RowEditor::undo()
{
    if (m_busy)
        return;
    const TableId table = m_host.currentTable();
    Dataset *dataset = m_data.currentDataset(table);
    if (!dataset)
        return;
    // A change not yet stored is the last one: undoing it is leaving it.
    if (dataset->state() != Dataset::State::Browse) {
        dataset->cancel();
        return;
    }
    attempt(tr("撤销"), [this, table] { history(table)->undo(); });
}

void RowEditor::redo()
{
    if (m_busy)
        return;
    const TableId table = m_host.currentTable();
    attempt(tr("重做"), [this, table] { history(table)->redo(); });
}
