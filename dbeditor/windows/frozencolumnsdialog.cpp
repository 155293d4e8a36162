// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/frozencolumnsdialog.h"

#include "common/errorguard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tabledescriptor.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "widgets/datagrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

/// The limit of a count while its grid shows no table.
constexpr int noColumnsLimit = 999;

/// The number of `SpinEdit<n>` / `CheckBox<n>`: skills 1, monsters 2, items 3; right sides +3.
int controlNumber(TableId table, bool left)
{
    // For example, the left side of Skills gives 1, the left side of Items 3 and the right side of
    // Items 3 + 3 = 6.
    const int row = table == TableId::Skills ? 1 : table == TableId::Monsters ? 2 : 3;
    return left ? row : row + 3;
}

/// A count box that takes a typed number beyond its limits as the nearest limit, and an emptied
/// box as 0, once the user leaves it (a plain spin box would refuse the keystroke or go back).
class CountBox final : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // A number outside the range is Invalid to QSpinBox, which would reject the keystroke. Calling
    // it Intermediate lets the text stand until editing ends and fixup corrects it. Text that is
    // not a number stays Invalid.
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        bool number = false;
        text.toLongLong(&number);
        return state == QValidator::Invalid && number ? QValidator::Intermediate : state;
    }

    // With a range of 0 to 999, a typed 1200 becomes "999". The value is read as 64 bits so that a
    // number too large for int is still clamped. Emptied text is no number and passes through
    // unchanged; the correction mode set in the constructor deals with it.
    void fixup(QString &text) const override
    {
        QSpinBox::fixup(text);
        bool number = false;
        const qint64 value = text.toLongLong(&number);
        if (number)
            text = QString::number(std::clamp<qint64>(value, minimum(), maximum()));
    }
};

} // namespace

FrozenColumnsDialog::FrozenColumnsDialog(
    SettingsStore &store, const std::array<DataGrid *, 3> &grids, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_grids(grids)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(tr("锁定字段设置"));
    auto *layout = new QVBoxLayout(this);
    // Indexed by the value of TableId, so the order must stay items, monsters, skills.
    const QStringList rowLabels
        = {tr("物品字段锁定列数："), tr("怪物字段锁定列数："), tr("技能字段锁定列数：")};
    // Runs on across both groups: the three left sides fill the first half of m_sides, the three
    // right sides the second.
    std::size_t at = 0;
    for (bool left : {true, false}) {
        auto *group
            = new QGroupBox(left ? tr("锁定字段 （左列锁定）") : tr("锁定字段 （右列锁定）"), this);
        auto *rows = new QGridLayout(group);
        for (TableId table : allTables) {
            const int row = int(table);
            // The group box owns both controls; Side merely points at them.
            Side side {table, left, new CountBox(group), new QCheckBox(tr("锁定"), group)};
            // The number does not follow the row: Items is the first row but its left controls are
            // SpinEdit3 and CheckBox3.
            const int number = controlNumber(table, left);
            side.count->setObjectName(QStringLiteral("SpinEdit%1").arg(number));
            side.lock->setObjectName(QStringLiteral("CheckBox%1").arg(number));
            side.count->setRange(0, noColumnsLimit);
            // What is left unreadable in the box (nothing at all) ends as 0.
            side.count->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            rows->addWidget(new QLabel(rowLabels[row], group), row, 0);
            rows->addWidget(side.count, row, 1);
            rows->addWidget(side.lock, row, 2);
            m_sides[at++] = side;
        }
        layout->addWidget(group);
    }
    // Connected in a second pass because the handlers keep a reference to their Side. Here it
    // names an element of m_sides, which lives as long as the dialog; the local one of the loop
    // above would be gone.
    for (const Side &side : m_sides) {
        connect(side.lock, &QCheckBox::toggled, this, [this, &side] {
            ErrorGuard::run([this, &side] {
                LockTable(m_grids[int(side.table)], side.lock, side.left ? 0 : 1,
                    describe(side.table).gridPrefix, side.count);
            });
        });
        connect(side.count, &QSpinBox::editingFinished, this,
            [this, &side] { ErrorGuard::run([this, &side] { countLeft(side); }); });
    }
}

const FrozenColumnsDialog::Side &FrozenColumnsDialog::sideOf(TableId table, bool left) const
{
    for (const Side &side : m_sides) {
        if (side.table == table && side.left == left)
            return side;
    }
    // Reached if no side matches; the constructor fills one for each table and side, so this just
    // gives the function a value to return.
    return m_sides.front();
}

void FrozenColumnsDialog::LockTable(
    DataGrid *grid, QCheckBox *box, int side, const QString &prefix, QSpinBox *count)
{
    const bool left = side == 0;
    if (box->isChecked()) {
        count->setEnabled(false);
        // Stored here as well as in countLeft, so the setting equals the number of columns frozen
        // now even if the box has not reported the end of editing.
        m_store.writeInteger(Setting::frozenCount(prefix, left), count->value());
        m_store.writeFlag(Setting::frozenFlag(prefix, left), true);
        if (left)
            grid->setLeftFrozenColumns(count->value());
        else
            grid->setRightFrozenColumns(count->value());
    } else {
        count->setEnabled(true);
        // The stored count is kept. Locking the left side at 3 and unlocking it frees the grid's
        // columns but leaves 3 for the next lock.
        m_store.writeFlag(Setting::frozenFlag(prefix, left), false);
        if (left)
            grid->setLeftFrozenColumns(0);
        else
            grid->setRightFrozenColumns(0);
    }
}

// Stores the number without touching the grid; the grid takes it up when the side is locked.
void FrozenColumnsDialog::countLeft(const Side &side)
{
    m_store.writeInteger(
        Setting::frozenCount(describe(side.table).gridPrefix, side.left), side.count->value());
}

void FrozenColumnsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ErrorGuard::run([this] { fill(); });
}

void FrozenColumnsDialog::fill()
{
    // Held until the function ends, also when reading a setting throws. Without them setChecked
    // would run LockTable, which writes the settings and changes the grids while they are merely
    // being displayed.
    std::vector<QSignalBlocker> blockers;
    for (const Side &side : m_sides) {
        blockers.emplace_back(side.count);
        blockers.emplace_back(side.lock);
    }
    // Limits first, so a stored count is not cut by the limits of an earlier table.
    for (const Side &side : m_sides) {
        const int columns = m_grids[int(side.table)]->model()->columnCount();
        // At least one column stays unfrozen: a grid of 12 columns allows up to 11.
        side.count->setMaximum(columns > 0 ? columns - 1 : noColumnsLimit);
    }
    for (bool left : {true, false}) {
        for (TableId table : {TableId::Skills, TableId::Monsters, TableId::Items}) {
            const Side &side = sideOf(table, left);
            const QString prefix = describe(table).gridPrefix;
            // A stored count above the maximum is shown as the maximum, while the setting itself
            // keeps its value.
            side.count->setValue(m_store.readInteger(Setting::frozenCount(prefix, left)));
            const bool locked = m_store.readFlag(Setting::frozenFlag(prefix, left));
            side.lock->setChecked(locked);
            // Set by hand because the blocked toggled signal does not reach LockTable, which
            // otherwise does this.
            side.count->setEnabled(!locked);
        }
    }
}
