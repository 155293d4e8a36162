// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/itemrenumbering.h"
#include "shell/rowbuffer.h"

#include <QCoreApplication>

class Dataset;

/// The row commands of a table page on its current dataset, in every storage form: cut, delete,
/// paste or append a copied row, insert or append a blank row. Each command that stores is one
/// bulk group (with the renumbering of the items when asked), so it is one step to undo and a
/// failure leaves the table as stored before it. A read-only table is refused before anything
/// changes. GUI thread only.
class RowCommands final
{
    Q_DECLARE_TR_FUNCTIONS(RowCommands)
public:
    /// `renumber` numbers the items again after a row was added or deleted (the items page);
    /// `progress` is handed to the renumbering.
    RowCommands(Dataset &dataset, bool renumber, ItemRenumbering::Progress progress = {});

    /// The current row into a buffer, then deleted. Throws ToolkitError; the buffer is not
    /// touched then.
    RowBuffer cut();
    /// Deletes the current row, renumbers, and goes back to the record number it was on when
    /// that is above 1 and still there.
    void deleteRow();
    /// `YJSJ_BDE`: stores `buffer` as a new row, before the current row or at the end
    /// (`append`), converting every value first; renumbers when asked; then goes to the last
    /// row or back to the record number it was on. A value that does not fit is named in the
    /// error and nothing is stored.
    void YJSJ_BDE(const RowBuffer &buffer, bool append, bool goToLast);
    /// Starts a blank row before the current row or at the end, left open for editing; on the
    /// items page its field 0 gets the count of all stored rows + 1.
    void insertBlank(bool append);

private:
    /// Runs `change` and the renumbering as one group with the display suspended.
    template<typename Change>
    void inGroup(Change &&change);

    Dataset &m_dataset;
    bool m_renumber;
    ItemRenumbering::Progress m_progress;
};
