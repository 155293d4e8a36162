// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/tablepage.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "data/dataset.h"
#include "shell/errorrouting.h"
#include "widgets/datagrid.h"
#include "widgets/dbnavigator.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

/// The fixed names of one page's controls.
struct PageNames
{
    const char *grid;
    const char *navigator;
    const char *chinese;
    const char *sidePanelBox;
    // Unlike the other members this is display text, not an object name: it goes through tr()
    // before it reaches the check box.
    const char *sidePanelCaption;
    const char *fuzzy;
    const char *field;
    const char *edit;
    const char *search;
    const char *clear;
    const char *custom;
};

// Returns a reference to function-local statics, so the result stays valid after the call. A value
// that matches no case falls through to the skills names.
const PageNames &namesOf(TableId table)
{
    // QT_TRANSLATE_NOOP only marks the caption for extraction under the "TablePage" context. The
    // lookup happens in the constructor's tr(), which needs that same context to find it.
    static const PageNames items {"DBGridEh3", "RzDBNavigator3", "ZW1", "KZL1",
        QT_TRANSLATE_NOOP("TablePage", "显示备注分类"), "RadioButton1", "RadioButton2",
        "SearchEdit1", "Button2", "Button3", "Button4"};
    static const PageNames monsters {"DBGridEh2", "RzDBNavigator2", "ZW2", "KZL2",
        QT_TRANSLATE_NOOP("TablePage", "显示怪物爆率"), "RadioButton3", "RadioButton4",
        "SearchEdit2", "Button6", "Button7", "Button8"};
    static const PageNames skills {"DBGridEh1", "RzDBNavigator1", "ZW3", "KZL3",
        QT_TRANSLATE_NOOP("TablePage", "显示左侧边栏"), "RadioButton5", "RadioButton6",
        "SearchEdit3", "Button9", "Button10", "Button11"};
    switch (table) {
    case TableId::Items:
        return items;
    case TableId::Monsters:
        return monsters;
    case TableId::Skills:
        break;
    }
    return skills;
}

// Hands back the same pointer with its concrete type, so a widget can be created, named and stored
// in one expression.
template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// `search` is kept by reference and must outlive the page. The widgets are created first, then
// laid out, then connected, so nothing done while building reaches the handlers.
TablePage::TablePage(TableId table, SearchState::Page &search, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_search(search)
{
    const PageNames &names = namesOf(table);
    // The suffix is the enum's numeric value plus one, here and for the status label and side
    // panel below. Reordering TableId would therefore rename these objects.
    setObjectName(QStringLiteral("TablePage%1").arg(int(table) + 1));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *header = new QWidget(this);
    layout->addWidget(header);

    m_chinese = named(new QCheckBox(tr("切换至中文"), header), names.chinese);
    m_sidePanelBox = named(new QCheckBox(tr(names.sidePanelCaption), header), names.sidePanelBox);
    m_rightBar = new QCheckBox(tr("显示右侧边栏"), header);
    m_searchGroup = new QGroupBox(tr("搜索"), header);
    // Both radio buttons share m_searchGroup as parent, which makes them mutually exclusive. The
    // search code relies on this and tests just one of them to know the mode.
    m_fuzzy = named(new QRadioButton(tr("模糊搜索"), m_searchGroup), names.fuzzy);
    m_field = named(new QRadioButton(tr("字段搜索"), m_searchGroup), names.field);
    m_fuzzy->setChecked(true);
    m_searchEdit = named(new QLineEdit(m_searchGroup), names.edit);
    m_searchButton = named(new QPushButton(tr("搜索"), m_searchGroup), names.search);
    m_clearButton = named(new QPushButton(tr("清空"), m_searchGroup), names.clear);
    m_customButton = named(new QPushButton(tr("自定义搜索"), m_searchGroup), names.custom);
    // The page starts in fuzzy mode, where typing searches by itself; switchToFieldSearch enables
    // the buttons.
    setSearchButtonsEnabled(false);
    // Has to run before the connections below, because it creates m_showAll and m_sort on the
    // items page.
    buildHeader(header);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("PageStatus%1").arg(int(table) + 1));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->hide();
    layout->addWidget(m_note);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_sidePanel = new QWidget(m_splitter);
    m_sidePanel->setObjectName(QStringLiteral("SidePanel%1").arg(int(table) + 1));
    m_sidePanel->setLayout(new QVBoxLayout);
    m_sidePanel->layout()->setContentsMargins(0, 0, 0, 0);
    m_sidePanel->hide();
    m_grid = named(new DataGrid(m_splitter), names.grid);
    m_grid->setEnterMovesToNextCell(table != TableId::Items);
    // The order fixes the splitter indexes: 0 is the side panel, 1 the grid. The stretch factor,
    // the initial sizes and setSidePanelSplit all depend on it.
    m_splitter->addWidget(m_sidePanel);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 800});
    layout->addWidget(m_splitter, 1);
    m_navigator = named(new DbNavigator(this), names.navigator);
    layout->addWidget(m_navigator);

    // textChanged also fires when code sets the text, which is how setSearchText runs the fuzzy
    // search.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &TablePage::searchTextChanged);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_field->isChecked())
            fieldSearch();
    });
    connect(m_searchButton, &QPushButton::clicked, this, &TablePage::fieldSearch);
    connect(m_clearButton, &QPushButton::clicked, this, &TablePage::clearSearch);
    // The mode buttons use clicked, not toggled, so the setChecked calls inside the switch methods
    // do not start a second switch.
    connect(m_field, &QRadioButton::clicked, this, &TablePage::switchToFieldSearch);
    connect(m_fuzzy, &QRadioButton::clicked, this, &TablePage::switchToFuzzySearch);
    connect(m_grid, &DataGrid::titleClicked, this,
        [this](int, const QString &fieldName) { chooseSearchField(fieldName); });
    // clicked is not emitted by setChecked, so showSidePanel and setChinese can update the boxes
    // without announcing a user action.
    connect(m_sidePanelBox, &QCheckBox::clicked, this, &TablePage::sidePanelToggled);
    connect(m_chinese, &QCheckBox::clicked, this, &TablePage::chineseToggled);
    connect(m_splitter, &QSplitter::splitterMoved, this, &TablePage::sidePanelSplitMoved);
    if (m_showAll) {
        connect(m_showAll, &QPushButton::clicked, this, &TablePage::showAllCategoriesClicked);
        connect(m_sort, &QPushButton::clicked, this, &TablePage::sortItemsClicked);
    }
    // A refusal names the table it concerns when its message does not.
    const auto reportFailure = [this](const QString &message, ToolkitError::Kind kind) {
        ErrorGuard::report(
            ErrorRouting::withTable(message, m_dataset ? m_dataset->tableName() : QString()), kind);
    };
    connect(m_grid, &DataGrid::failed, this, reportFailure);
    connect(m_navigator, &DbNavigator::failed, this, reportFailure);
    connect(m_grid, &DataGrid::readOnlyEditTried, this, [this](const QString &reason) {
        // The first try is answered in a box; later ones in the status bar only.
        if (!m_readOnlyTold) {
            // Set before the box opens, so another edit attempt arriving while it is up does not
            // open a second one.
            m_readOnlyTold = true;
            Prompt::instance().message(window(), tr("提示"), reason, Prompt::Icon::Information);
        }
        ErrorGuard::report(reason, ToolkitError::Kind::ReadOnly);
    });
}

void TablePage::setNote(const QString &text, bool warning)
{
    m_note->setText(text);
    m_note->setStyleSheet(warning ? QStringLiteral("QLabel { color: #b00000; background: #fff0c0; "
                                                   "padding: 3px; font-weight: bold; }")
                                  : QStringLiteral("QLabel { color: #7a4a00; background: #fff8e0; "
                                                   "padding: 3px; }"));
    m_note->setVisible(!text.isEmpty());
}

QString TablePage::note() const
{
    return m_note->text();
}

void TablePage::buildHeader(QWidget *header)
{
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(m_chinese);
    boxes->addWidget(m_sidePanelBox);
    boxes->addWidget(m_rightBar);
    row->addLayout(boxes);
    auto *group = new QHBoxLayout(m_searchGroup);
    group->addWidget(m_fuzzy);
    group->addWidget(m_field);
    group->addWidget(m_searchEdit, 1);
    group->addWidget(m_searchButton);
    group->addWidget(m_clearButton);
    group->addWidget(m_customButton);
    row->addWidget(m_searchGroup, 1);
    // On the other pages both pointers stay null, which the constructor and setShowAllEnabled test
    // for.
    if (m_table == TableId::Items) {
        // Filled by the category filters and the item sorting.
        m_showAll = new QPushButton(tr("分类全显"), header);
        m_showAll->setObjectName(QStringLiteral("ShowAllCategories"));
        m_sort = new QPushButton(tr("物品排序"), header);
        m_sort->setObjectName(QStringLiteral("Button5"));
        row->addWidget(m_showAll);
        row->addWidget(m_sort);
    }
}

bool TablePage::isChinese() const
{
    return m_chinese->isChecked();
}

void TablePage::setChinese(bool on)
{
    m_chinese->setChecked(on);
}

bool TablePage::isSidePanelChecked() const
{
    return m_sidePanelBox->isChecked();
}

// Uses click() because setChecked would not raise sidePanelToggled. The click only ticks the box
// and emits the signal; the panel itself is made visible in showSidePanel.
void TablePage::openSidePanel()
{
    if (!m_sidePanelBox->isChecked())
        m_sidePanelBox->click();
}

void TablePage::setRightBarChecked(bool checked)
{
    m_rightBar->setChecked(checked);
}

void TablePage::addToSidePanel(QWidget *panel)
{
    m_sidePanel->layout()->addWidget(panel);
}

int TablePage::sidePanelWidth() const
{
    return m_sidePanel->width();
}

// QWidget::isVisible also takes the ancestors into account, so this is false while the page itself
// is not on screen, even if the panel was switched on.
bool TablePage::isSidePanelVisible() const
{
    return m_sidePanel->isVisible();
}

// QSplitter treats the sizes as shares and scales them to the width available, so the two numbers
// need not add up to it.
void TablePage::setSidePanelSplit(int side, int grid)
{
    m_splitter->setSizes({side, grid});
}

QSize TablePage::splitSizeHint() const
{
    return m_splitter->sizeHint();
}

void TablePage::setShowAllEnabled(bool enabled)
{
    if (m_showAll)
        m_showAll->setEnabled(enabled);
}

QString TablePage::searchText() const
{
    return m_searchEdit->text();
}

void TablePage::setSearchText(const QString &text)
{
    m_searchEdit->setText(text);
}

// For the items page only, like showSortReady and fitSortButton: m_sort is created nowhere else
// and is used here without a null test.
void TablePage::showSortWaiting(const QString &caption)
{
    m_sort->setEnabled(false);
    m_sort->setText(caption);
}

void TablePage::showSortReady()
{
    m_sort->setEnabled(true);
    m_sort->setText(tr("物品排序"));
}

// Takes the widest caption plus two average characters and the style's margin on both sides. With
// captions of 60 and 84 pixels, an average character of 7 and a margin of 6, the minimum is 84 +
// 14 + 12 = 110. The width is measured with the button's font at the time of the call.
void TablePage::fitSortButton(const QStringList &captions)
{
    const QFontMetrics metrics = m_sort->fontMetrics();
    int widest = 0;
    for (const QString &caption : captions)
        widest = std::max(widest, metrics.horizontalAdvance(caption));
    m_sort->setMinimumWidth(widest + 2 * metrics.averageCharWidth()
        + m_sort->style()->pixelMetric(QStyle::PM_ButtonMargin) * 2);
}

bool TablePage::fieldSearchMode() const
{
    return m_field->isChecked();
}

void TablePage::setDataset(Dataset *dataset)
{
    // Binding the same dataset again keeps the flag, so the read-only box does not come back until
    // a different one is bound.
    if (dataset != m_dataset)
        m_readOnlyTold = false;
    m_dataset = dataset;
    m_grid->setDataset(dataset);
    m_navigator->setDataset(dataset);
    // The grid's search belongs to the grid and goes on with the new table.
    if (dataset && m_fuzzy->isChecked())
        searchTextChanged(m_searchEdit->text());
}

void TablePage::showSidePanel(bool shown)
{
    m_sidePanelBox->setChecked(shown);
    m_sidePanel->setVisible(shown);
}

// An open edit is settled before the lookup, so it has been written or dropped even when the
// result is false. The post is not wrapped in ErrorGuard::run: an exception from it would reach
// the caller with the current row not yet moved.
bool TablePage::showStoredRow(qsizetype index)
{
    if (!m_dataset)
        return false;
    // The row is looked up in the rows as they stand after the edit, which may add one.
    if (m_dataset->state() != Dataset::State::Browse) {
        // An edit or insert without changes is cancelled, so no untouched row is written.
        if (m_dataset->isModified())
            m_dataset->post();
        else
            m_dataset->cancel();
    }
    const int row = m_dataset->rowOfStored(index);
    if (row < 0)
        return false;
    // rowOfStored counts from 0 among the rows shown, while the record number counts from 1. If
    // stored row 7 is shown at position 2, the record number becomes 3.
    m_dataset->setRecNo(row + 1);
    m_grid->setFocus();
    return true;
}

void TablePage::setSearchButtonsEnabled(bool enabled)
{
    m_searchButton->setEnabled(enabled);
    m_clearButton->setEnabled(enabled);
    m_customButton->setEnabled(enabled);
}

// Does nothing in field mode, where the box holds the value for the filter and changing it must
// not search the grid.
void TablePage::searchTextChanged(const QString &text)
{
    if (!m_fuzzy->isChecked() || !m_dataset)
        return;
    // Text of blanks alone counts as no search. Other text is passed untrimmed, so leading and
    // trailing blanks take part in the match.
    ErrorGuard::run([&] { m_dataset->setSearchText(text.trimmed().isEmpty() ? QString() : text); });
}

// Only remembers the field and shows it in the group title; the table is filtered when fieldSearch
// runs.
void TablePage::chooseSearchField(const QString &fieldName)
{
    if (!m_field->isChecked())
        return;
    m_search.fieldName = fieldName;
    m_searchGroup->setTitle(fieldSearchCaption(fieldName));
}

// A missing field and an empty box give the same message. An unbound table is passed over
// silently.
void TablePage::fieldSearch()
{
    if (m_search.fieldName.isEmpty() || m_searchEdit->text().isEmpty()) {
        Prompt::instance().message(
            window(), tr("提示"), tr("请单击要搜索字段标题名称！"), Prompt::Icon::Information);
        return;
    }
    if (!m_dataset)
        return;
    ErrorGuard::run([&] {
        // The expression is set before filtering is switched on, so the old expression is not
        // applied first. If setting it throws, the switch is not reached.
        m_dataset->setFilter(fieldSearchFilter(m_search.fieldName, m_searchEdit->text()));
        m_dataset->setFiltered(true);
    });
}

// The chosen field stays remembered, so a new text can be searched without clicking a title again.
void TablePage::clearSearch()
{
    m_searchEdit->clear();
    if (!m_dataset)
        return;
    ErrorGuard::run([&] {
        m_dataset->setFiltered(false);
        m_dataset->setFilter(QString());
    });
}

// The field button is checked first, so the text change below is ignored by searchTextChanged.
// With "abc" in the box and "12" remembered, "abc" is saved as the fuzzy text, the signal goes
// out, then the box shows "12".
void TablePage::switchToFieldSearch()
{
    m_field->setChecked(true);
    setSearchButtonsEnabled(true);
    m_search.fuzzyText = m_searchEdit->text();
    Q_EMIT fieldSearchEntered();
    setSearchText(m_search.fieldText);
    // Cleared on the dataset directly, since searchTextChanged returns early in field mode and the
    // fuzzy search would go on hiding rows.
    if (m_dataset)
        ErrorGuard::run([&] { m_dataset->setSearchText(QString()); });
    m_searchGroup->setTitle(fieldSearchCaption(m_search.fieldName));
    // The remembered field search goes back on the table shown, quoted as the search button
    // quotes it.
    if (!m_searchEdit->text().isEmpty() && !m_search.fieldName.isEmpty() && m_dataset) {
        ErrorGuard::run([&] {
            m_dataset->setFilter(fieldSearchFilter(m_search.fieldName, m_searchEdit->text()));
            m_dataset->setFiltered(true);
        });
    }
}

void TablePage::switchToFuzzySearch()
{
    m_fuzzy->setChecked(true);
    setSearchButtonsEnabled(false);
    // Saved before the signal and before the box is overwritten, otherwise the field text would be
    // lost.
    m_search.fieldText = m_searchEdit->text();
    Q_EMIT fuzzySearchEntered();
    setSearchText(m_search.fuzzyText);
    // Needed when the remembered text equals the one already in the box: setText then emits no
    // textChanged and the fuzzy search would not be applied again.
    searchTextChanged(m_searchEdit->text());
    m_searchGroup->setTitle(tr("搜索"));
}
