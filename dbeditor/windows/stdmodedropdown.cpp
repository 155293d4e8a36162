// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/stdmodedropdown.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

// Lets the user pick a number either from a searchable list of catalogue entries or by typing it
// into a spin box. `showFor` comes first: it loads the number and fills the list, whose rows stand
// in catalogue order. From then on the search box and the mode buttons only hide or show rows
// through `search`, which relies on that shared order. A double click copies the row's number into
// the spin box and accepts, while OK accepts whatever the box holds. The spin box is therefore the
// single source of the result that `returnValue` reads.
StdModeDropDown::StdModeDropDown(StdModeCatalogue catalogue, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_catalogue(std::move(catalogue))
{
    using Mode = StdModeCatalogue::SearchMode;
    setObjectName(QStringLiteral("TDropDownForm2"));
    setWindowTitle(tr("分类号"));
    resize(580, 363);

    auto *layout = new QVBoxLayout(this);
    m_group = new QGroupBox(this);
    auto *grid = new QGridLayout(m_group);
    grid->addWidget(new QLabel(tr("当前分类号:"), m_group), 0, 0);
    m_number = new QSpinBox(m_group);
    m_number->setObjectName(QStringLiteral("SpinEdit1"));
    // `setValue` clamps to this range, so a larger number becomes 9999999 and a negative one 0.
    m_number->setRange(0, 9999999);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(new QLabel(tr("搜      索:"), m_group), 1, 0);
    m_search = new QLineEdit(m_group);
    m_search->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(m_search, 1, 1);

    auto *modes = new QHBoxLayout;
    const std::pair<QString, Mode> buttons[]
        = {{tr("全部"), Mode::All}, {tr("Gom"), Mode::Gom}, {tr("Gee"), Mode::Gee}};
    for (const auto &[text, mode] : buttons) {
        auto *radio = new QRadioButton(text, m_group);
        // Checked before the connect below, so building the dialog sets no mode and runs no
        // search; `m_list` does not exist yet at this point.
        radio->setChecked(mode == Mode::All);
        modes->addWidget(radio);
        // Only a button that becomes checked sets its mode; clicking the checked one does not.
        connect(radio, &QRadioButton::toggled, this, [this, mode = mode](bool checked) {
            if (checked)
                setSearchMode(mode);
        });
    }
    grid->addLayout(modes, 0, 2);
    auto *actions = new QHBoxLayout;
    auto *ok = new QPushButton(tr("确定"), m_group);
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("取消"), m_group);
    actions->addWidget(ok);
    actions->addWidget(cancel);
    grid->addLayout(actions, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(m_group);

    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QStringLiteral("NextGrid1"));
    m_list->setHorizontalHeaderLabels({tr("分类号"), tr("Gom"), tr("Gee"), tr("备注说明")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    const int widths[] = {50, 160, 160, 202};
    for (int column = 0; column < 4; ++column)
        m_list->setColumnWidth(column, widths[column]);
    // The last column takes the width that is left, so its 202 above does not hold once the dialog
    // is resized.
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, &StdModeDropDown::search);
    connect(
        m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // A number typed by hand counts even before the box has read it.
        m_number->interpretText();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void StdModeDropDown::showFor(const QString &itemName, const QString &stdMode)
{
    m_mode = StdModeCatalogue::SearchMode::All;
    m_group->setTitle(itemName);
    // Text that is not a whole number gives 0, because `toInt` returns 0 on failure.
    m_number->setValue(stdMode.trimmed().toInt());
    ReadStdMode();
}

void StdModeDropDown::ReadStdMode()
{
    // Dropping all rows first deletes the old items, which the table owns, so nothing of an
    // earlier filling remains.
    m_list->setRowCount(0);
    const QList<StdModeCatalogue::Entry> &entries = m_catalogue.entries();
    m_list->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const StdModeCatalogue::Entry &entry = entries[row];
        // The first column is the entry's position in the catalogue, not a stored field: the entry
        // at index 5 shows "5", and `chooseRow` reads that text back as the number.
        const QString texts[] = {QString::number(row), entry.gomName, entry.geeName, entry.remark};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(row, column, item);
        }
        m_list->setRowHidden(row, false);
    }
}

QString StdModeDropDown::GetUppText(int column, int row) const
{
    // The table takes row before column, the reverse of this method's parameters. A cell without
    // an item gives an empty string.
    const QTableWidgetItem *item = m_list->item(row, column);
    return item ? StdModeCatalogue::upperLatin(item->text()) : QString();
}

void StdModeDropDown::search()
{
    // The list rows are the catalogue's entries in order, so the catalogue decides.
    const QList<bool> visible = m_catalogue.search(m_search->text(), m_mode);
    // Bounded by the shorter of the two, so a list that is not filled yet is left alone instead of
    // being indexed past its end.
    for (int row = 0; row < m_list->rowCount() && row < visible.size(); ++row)
        m_list->setRowHidden(row, !visible[row]);
}

void StdModeDropDown::setSearchMode(StdModeCatalogue::SearchMode mode)
{
    // Stored before searching, because `search` reads the mode from the member.
    m_mode = mode;
    if (StdModeCatalogue::modeChangeSearches(m_search->text()))
        search();
}

void StdModeDropDown::chooseRow(int row)
{
    // A row outside the list has no item; the dialog then stays open and the number is unchanged.
    const QTableWidgetItem *item = m_list->item(row, 0);
    if (!item)
        return;
    m_number->setValue(item->text().toInt());
    accept();
}

// The optional holds a value even after a cancel, so the dialog's result has to tell whether it
// counts. The text is normalised on the way: "007" given to `showFor` comes back as "7".
std::optional<QString> StdModeDropDown::returnValue() const
{
    return QString::number(m_number->value());
}
