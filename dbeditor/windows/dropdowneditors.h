// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <array>

#include "windows/colourdropdown.h"
#include "windows/placeholderdropdown.h"
#include "windows/stdmodedropdown.h"

class DataGrid;
class QAbstractItemView;
class QDialog;
class QModelIndex;
class QStyledItemDelegate;
class SettingsStore;

/// The drop-down cell editors of the items grid: the `Color`, `Anicount`, `StdMode` and `Need`
/// columns, each behind its switch in the settings store, get an edit button that opens their
/// window under the cell; OK writes the window's value into the field of the current row.
///
/// The editor's button opens the window, as do F4 and Alt+Down on the cell; the window closes
/// with cancel when it loses the activation, like a drop-down list. The windows are created
/// once, as children of the grid, and reused. GUI thread only.
class DropDownEditors final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDownEditors)
public:
    enum class Editor { Colour, Anicount, StdMode, Need };

    /// Loads the StdMode catalogue (a failure is reported and leaves the list empty).
    DropDownEditors(DataGrid *grid, SettingsStore &store, QObject *parent = nullptr);
    ~DropDownEditors() override;

    /// Each reads its switch and finds the items grid's column by its field name, whatever
    /// its caption: on, the column gets the drop-down editor; off, its default editor. No
    /// such column: the editor is attached nowhere. Throws ToolkitError when the switch
    /// cannot be read.
    void AttachColorEditor();
    void AttachAnicountEditor();
    void AttachStdModeEditor();
    void AttachNeedEditor();
    /// The four in the database load's order (Color, Anicount, StdMode, Need); an error is
    /// reported and the others still run.
    void attachAll();

    /// The grid column `editor` is attached to, or -1.
    int attachedColumn(Editor editor) const;
    /// Opens the editor attached to the column of `index` under that cell, initialised from
    /// the cell. False when none is attached there or the editor refused the value.
    bool openEditor(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot
    {
        QString field;
        QString setting;
        QPointer<QDialog> window;
        int column = -1;
    };

    void attach(Editor editor);
    void detach(Slot &slot);
    void writeBack(Editor editor);
    void placeUnder(QDialog *window, const QModelIndex &index) const;
    /// The grid and its frozen-column overlays, in the order of `m_delegates`.
    QList<QAbstractItemView *> views() const;
    /// The editor attached to `column` that still finds its field there.
    const Slot *slotAt(int column, Editor *editor) const;

    QPointer<DataGrid> m_grid;
    SettingsStore &m_store;
    /// One delegate for the grid and one for each frozen-column overlay: a delegate shared by
    /// views would have each of them close the others' editors.
    QList<QStyledItemDelegate *> m_delegates;
    QPointer<ColourDropDown> m_colour;
    QPointer<StdModeDropDown> m_stdMode;
    QPointer<PlaceholderDropDown> m_anicount;
    QPointer<PlaceholderDropDown> m_need;
    std::array<Slot, 4> m_slots;
};
