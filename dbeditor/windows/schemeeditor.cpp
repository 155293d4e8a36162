// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/schemeeditor.h"

#include "common/prompt.h"
#include "shell/captionschemes.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/texthelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

/// Drops the typed characters a scheme name may not hold.
class NameFilter final : public QObject
{
public:
    using QObject::QObject;
    // Returning true swallows the key press before the line edit sees it. Keys that carry no text,
    // such as the arrows, or more than one character pass through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (text.size() == 1 && CaptionSchemes::isForbiddenNameCharacter(text[0]))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The cell has to lie inside the sheet's current row and column counts. A cell not filled before
// has no item yet, so one is made and handed to the sheet, which then owns it.
void setCell(QTableWidget *sheet, int row, int column, const QString &text)
{
    auto *item = sheet->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        sheet->setItem(row, column, item);
    }
    item->setText(text);
}

// Captions start at column 1, since column 0 holds the row's label. Parts beyond the last column
// are dropped: three parts on a sheet of three columns fill columns 1 and 2. Missing parts leave
// their cells as they are.
void fillRow(QTableWidget *sheet, int row, const QString &captions)
{
    const QStringList parts = SplitList(captions, QStringLiteral(","));
    for (qsizetype i = 0; i < parts.size() && i + 1 < sheet->columnCount(); ++i)
        setCell(sheet, row, int(i) + 1, parts[i]);
}

/// Enter on a sheet's cell edits it, as in a spreadsheet, instead of reaching the dialog's
/// default button ("添加").
class EnterEdits final : public QObject
{
public:
    explicit EnterEdits(QTableWidget *sheet)
        : QObject(sheet)
        , m_sheet(sheet)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_sheet && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const QModelIndex cell = m_sheet->currentIndex();
            // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter
            // keys count; with Ctrl, Shift or Alt held the key goes on as usual.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                && cell.isValid() && (cell.flags() & Qt::ItemIsEditable)
                && m_sheet->hasFocus()) { // not an editor's key passed on to the sheet
                m_sheet->edit(cell);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget *m_sheet;
};

} // namespace

// Builds the widgets and their connections; the rows are filled by reload() when the dialog is
// shown.
SchemeEditor::SchemeEditor(
    SettingsStore &store, std::function<QStringList(TableId)> fieldNames, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_fieldNames(std::move(fieldNames))
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(tr("自定义中文"));
    resize(1035, 667);
    auto *layout = new QHBoxLayout(this);
    auto *pages = new QTabWidget(this);
    const QStringList captions = {tr("物品"), tr("怪物"), tr("技能")};
    for (TableId table : allTables) {
        auto *sheet = new QTableWidget(pages);
        sheet->setObjectName(QStringLiteral("ProfGrid%1").arg(int(table) + 1));
        sheet->horizontalHeader()->hide();
        sheet->verticalHeader()->hide();
        // The sheet is the filter's parent and deletes it.
        sheet->installEventFilter(new EnterEdits(sheet));
        m_sheets[int(table)] = sheet;
        pages->addTab(sheet, captions[int(table)]);
    }
    layout->addWidget(pages, 1);

    auto *side = new QVBoxLayout;
    auto *schemes = new QGroupBox(tr("自定义中文方案（可右键）"), this);
    auto *schemesLayout = new QVBoxLayout(schemes);
    m_list = new QTableWidget(0, 2, schemes);
    m_list->setObjectName(QStringLiteral("NextGrid1"));
    m_list->setHorizontalHeaderLabels({QString(), tr("中文方案")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 28);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    schemesLayout->addWidget(m_list);
    side->addWidget(schemes, 1);

    auto *menu = new QMenu(this);
    connect(
        menu->addAction(tr("删除勾选项")), &QAction::triggered, this, &SchemeEditor::deleteChecked);
    menu->addSeparator();
    connect(menu->addAction(tr("复制为内置中文")), &QAction::triggered, this,
        &SchemeEditor::copyBuiltInIntoChecked);
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint &at) { menu->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row) { selectRow(row); });
    // A toggled check box selects its scheme like a click on the row. reload() and checkOnly() set
    // check boxes themselves, and m_loading keeps those changes from starting another selection.
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_loading && item->column() == 0)
            selectRow(item->row());
    });

    auto *create = new QGroupBox(tr("方案新建"), this);
    auto *createLayout = new QVBoxLayout(create);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("新名称："), create));
    m_name = new QLineEdit(create);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_name->installEventFilter(new NameFilter(m_name));
    nameRow->addWidget(m_name);
    createLayout->addLayout(nameRow);
    m_useBuiltIn = new QRadioButton(tr("套用内置"), create);
    m_useBuiltIn->setChecked(true);
    createLayout->addWidget(m_useBuiltIn);
    // No pointer is kept: the two radio buttons share a parent and exclude each other, so
    // m_useBuiltIn being unchecked means this one is chosen.
    createLayout->addWidget(new QRadioButton(tr("全新设置"), create));
    auto *add = new QPushButton(tr("添加"), create);
    createLayout->addWidget(add);
    side->addWidget(create);
    connect(add, &QPushButton::clicked, this, &SchemeEditor::addScheme);

    auto *apply = new QGroupBox(tr("方案设置"), this);
    auto *applyLayout = new QVBoxLayout(apply);
    auto *save = new QPushButton(tr("保存并应用"), apply);
    applyLayout->addWidget(save);
    side->addWidget(apply);
    connect(save, &QPushButton::clicked, this, &SchemeEditor::saveAndApply);
    layout->addLayout(side);
}

// Reloads on each showing, so captions typed earlier but not saved are replaced by the stored
// ones.
void SchemeEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
}

// The order matters: ClearXLS() empties the sheets and leaves the built-in scheme as list row 0,
// ShowZDY() appends the custom schemes below it, and ReadXLS() sizes and fills the sheets.
void SchemeEditor::reload()
{
    ClearXLS();
    ShowZDY();
    ReadXLS();
}

// Both cells get an item here, which checkOnly() and checkedName() rely on when they go through
// the rows.
void SchemeEditor::addListRow(const QString &name)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    auto *check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    check->setCheckState(Qt::Unchecked);
    m_list->setItem(row, 0, check);
    m_list->setItem(row, 1, new QTableWidgetItem(name));
}

// Turns m_loading on around the changes, since a changed check state emits itemChanged. It ends
// with false whatever the value was before, so calling it inside another loading stretch would end
// that one early.
void SchemeEditor::checkOnly(int row)
{
    m_loading = true;
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_list->item(r, 0)->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
}

QString SchemeEditor::checkedName() const
{
    for (int r = 0; r < m_list->rowCount(); ++r) {
        if (m_list->item(r, 0)->checkState() == Qt::Checked)
            return m_list->item(r, 1)->text();
    }
    return {};
}

void SchemeEditor::ClearXLS()
{
    m_loading = true;
    for (QTableWidget *sheet : m_sheets) {
        sheet->clearContents();
        // Row 0 is for the field names and row 1 for the "Def" captions; ReadXLS() adds the
        // category rows to the items sheet.
        sheet->setRowCount(2);
        sheet->setColumnCount(2);
    }
    m_list->setRowCount(0);
    addListRow(CaptionSchemes::builtInName());
    m_loading = false;
}

void SchemeEditor::ShowZDY()
{
    m_loading = true;
    const QString applied = CaptionSchemes::appliedName(m_store);
    for (const QString &name : CaptionSchemes::customNames(m_store)) {
        addListRow(name);
        // The match ignores case. The row just added is the last one, so it takes the check mark
        // over from the built-in row.
        if (applied.compare(name, Qt::CaseInsensitive) == 0) {
            m_list->item(0, 0)->setCheckState(Qt::Unchecked);
            m_list->item(m_list->rowCount() - 1, 0)->setCheckState(Qt::Checked);
        }
    }
    // The built-in scheme is recognised by its name behind a backslash, here with case respected.
    if (m_store.readText(Setting::captionSchemePath) == u'\\' + CaptionSchemes::builtInName())
        m_list->item(0, 0)->setCheckState(Qt::Checked);
    m_loading = false;
}

void SchemeEditor::ReadXLS()
{
    m_loading = true;
    const QString scheme = CaptionSchemes::schemeToLoad(m_store);
    if (scheme == u'\\' + CaptionSchemes::builtInName())
        m_list->item(0, 0)->setCheckState(Qt::Checked);
    // The highest category number, counted from 0, so there are last + 1 category rows below the
    // two fixed ones: a value of 60 gives 63 rows, with category 60 in row 62.
    const int last = m_store.readInteger(Setting::categoryCount);
    QTableWidget *items = sheet(TableId::Items);
    items->setRowCount(last + 3);
    for (int n = 0; n <= last; ++n)
        setCell(items, n + 2, 0, QString::number(n));
    for (TableId table : allTables) {
        QTableWidget *grid = sheet(table);
        setCell(grid, 1, 0, QStringLiteral("Def"));
        const QStringList names = m_fieldNames ? m_fieldNames(table) : QStringList();
        // Set before the captions are filled in, because fillRow() stops at the column count.
        // Without field names just the label column remains and no caption is shown.
        grid->setColumnCount(int(names.size()) + 1);
        for (qsizetype i = 0; i < names.size(); ++i)
            setCell(grid, 0, int(i) + 1, names[i]);
    }
    const CaptionSchemes::Rows rows = CaptionSchemes::read(m_store, scheme, last);
    fillRow(items, 1, rows.items);
    fillRow(sheet(TableId::Monsters), 1, rows.monsters);
    fillRow(sheet(TableId::Skills), 1, rows.skills);
    // value(n) gives empty text for a category the scheme has no row for, instead of reading past
    // the end.
    for (int n = 0; n <= last; ++n)
        fillRow(items, n + 2, rows.stdModes.value(n));
    m_loading = false;
}

void SchemeEditor::selectRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    // Copied before reload(), which empties the list and makes new items.
    const QString name = m_list->item(row, 1)->text();
    CaptionSchemes::select(m_store, name);
    reload();
    // Comes after reload(), which has rebuilt the check marks from the store.
    checkOnly(row);
}

void SchemeEditor::addScheme()
{
    // A refused name returns before reload(), so the typed name and the sheets stay as they are;
    // an added scheme leads to reload(), which replaces unsaved captions.
    switch (CaptionSchemes::add(m_store, m_name->text())) {
    case CaptionSchemes::AddResult::EmptyName:
        Prompt::instance().message(
            this, tr("提示"), tr("对不起！请填写一个新名称"), Prompt::Icon::Information);
        return;
    case CaptionSchemes::AddResult::Exists:
        Prompt::instance().message(
            this, tr("提示"), tr("对不起，该名称已存在！"), Prompt::Icon::Information);
        return;
    case CaptionSchemes::AddResult::Added:
        break;
    }
    // "套用内置" fills the new scheme with the built-in captions, as its caption promises;
    // "全新设置" starts it empty.
    if (m_useBuiltIn->isChecked())
        CaptionSchemes::copyBuiltIn(m_store, m_name->text());
    reload();
}

QString SchemeEditor::joinedRow(QTableWidget *grid, int row) const
{
    QStringList cells;
    for (int column = 1; column < grid->columnCount(); ++column) {
        const QTableWidgetItem *item = grid->item(row, column);
        // A cell without an item still gives an empty part, so later captions keep their column:
        // "A", nothing, "C" becomes "A,,C".
        cells << (item ? item->text() : QString());
    }
    return cells.join(u',');
}

void SchemeEditor::saveAndApply()
{
    CaptionSchemes::Rows rows;
    QTableWidget *items = sheet(TableId::Items);
    rows.items = joinedRow(items, 1);
    // Row r holds category r - 2, the layout ReadXLS() makes, so stdModes is filled from category
    // 0 upwards.
    for (int r = 2; r < items->rowCount(); ++r)
        rows.stdModes << joinedRow(items, r);
    rows.monsters = joinedRow(sheet(TableId::Monsters), 1);
    rows.skills = joinedRow(sheet(TableId::Skills), 1);
    CaptionSchemes::save(m_store, checkedName(), rows);
}

void SchemeEditor::deleteChecked()
{
    int row = -1;
    // Ends at the first checked row; with none checked, row stays -1 and neither branch below
    // applies.
    for (int r = 0; r < m_list->rowCount() && row < 0; ++r) {
        if (m_list->item(r, 0)->checkState() == Qt::Checked)
            row = r;
    }
    // Row 0 is the built-in scheme, put there by ClearXLS().
    if (row == 0) {
        Prompt::instance().message(
            this, tr("提示"), tr("对不起，无法删除默认内置方案"), Prompt::Icon::Information);
    } else if (row > 0) {
        CaptionSchemes::remove(m_store, m_list->item(row, 1)->text());
        m_list->removeRow(row);
    }
    checkOnly(0);
}

void SchemeEditor::copyBuiltInIntoChecked()
{
    CaptionSchemes::copyBuiltIn(m_store, checkedName());
    reload();
    // Sent before the message box, so that connected grids can show the captions while the box is
    // still open.
    Q_EMIT builtInCopied();
    Prompt::instance().message(
        this, tr("提示"), tr("当前方案已经设置为内置的内容"), Prompt::Icon::Information);
}
