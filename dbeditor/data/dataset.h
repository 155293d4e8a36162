// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/field.h"
#include "data/rowfilter.h"
#include "data/rowstore.h"
#include "data/storedchange.h"
#include "data/tablestorage.h"

#include <QObject>

#include <exception>
#include <memory>
#include <optional>

/// An open table: every row in memory (packed, see RowStore), a cursor over the rows the filters
/// let through, an edit buffer, and every posted change written through its storage before the
/// call returns.
///
/// Record numbers are 1-based positions among the visible rows. While a row is being inserted
/// it is visible at its place, so the grid shows it. GUI thread only.
class Dataset final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dataset)
public:
    enum class State { Browse, Edit, Insert };

    /// Reads every row of `storage`. Throws ToolkitError when the storage cannot be read.
    explicit Dataset(std::unique_ptr<TableStorage> storage, QObject *parent = nullptr);
    ~Dataset() override;

    QString tableName() const;
    const QList<Field> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const;
    /// The index of the field called `name` without regard to case, or -1.
    int fieldIndex(const QString &name) const;
    bool isReadOnly() const;
    /// Why the table refuses every write, in words for the user; empty while it can be written.
    QString readOnlyReason() const;
    /// Throws ToolkitError (ReadOnly) when the table refuses every write, before anything changes.
    void ensureWritable() const;
    /// True once the table was closed because its rows could not be known after a failed group
    /// (see endBulk): it then shows no rows and refuses every write, saying why, until a
    /// refresh reads it again.
    bool isClosed() const { return !m_closedReason.isEmpty(); }

    // Navigation among the visible rows.
    int recordCount() const;
    int recNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    /// True after `next` ran past the last row, or when there are no rows.
    bool eof() const { return m_eof || recordCount() == 0; }
    bool bof() const { return m_bof || recordCount() == 0; }

    // The current row.
    QString fieldText(int field) const;
    QString fieldText(const QString &name) const;
    QVariant value(int field) const;
    /// Sets a field of the current row, putting the dataset in edit state first. Throws
    /// ToolkitError naming the field and the text when the text does not fit; the row keeps
    /// its earlier value.
    void setFieldText(int field, const QString &text);
    void setFieldText(const QString &name, const QString &text);
    /// Sets a whole row's values at once (for pasted and imported rows); no text conversion.
    void setValues(const QList<QVariant> &values);

    // Editing.
    State state() const { return m_state; }
    /// True while the edited or inserted row holds a change that is not stored yet.
    bool isModified() const { return m_state != State::Browse && m_modified; }
    void edit();
    /// Starts a new blank row before the current row in file order.
    void insert();
    /// Starts a new blank row at the end.
    void append();
    /// Writes the edited or inserted row. On failure the dataset stays in its state.
    void post();
    void cancel();
    /// Deletes the current row; the row after it becomes current.
    void remove();
    /// Deletes every stored row, whatever the filter and search show, in one write of the
    /// storage (which checks them all against the table). The change signal tells of each row
    /// as deleted from the last to the first, as many single deletes would.
    void removeAll();
    /// Reads every row again from the storage.
    void refresh();
    /// Groups many changes into one transaction or one file rewrite; see TableStorage. When a
    /// write of the group failed, or the group's end does, the rows shown become the rows
    /// stored, without needing the file where the storage can tell them (it may still be
    /// locked): the rows from before the group where the storage dropped it, those of the group
    /// where it kept them. The table is read again too, unless another program's lock refused
    /// the group; when the rows are not known and the read fails, the table is closed.
    void beginBulk();
    void endBulk();
    /// Leaves the group dropping its changes (an open edit or insert too), so the dataset shows
    /// the table as it was before the group, read again as endBulk does. Outside a group it
    /// only leaves an open edit or insert.
    void cancelBulk();
    /// True inside a bulk group.
    bool inBulk() const { return m_bulkDepth > 0; }
    void flush();

    // Filters: the table filter in the filter language, and the grid's search text.
    QString filter() const { return m_filterText; }
    /// Parses and sets the filter text; an error leaves the filter in force as it was.
    void setFilter(const QString &text);
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    /// Suspends change signals to bound views; the last `enableControls` resets them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Random access for views: visible row `row`, 0-based.
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    /// True when `row` is the row being inserted and not yet posted.
    bool isPendingRow(int row) const;
    /// The visible row (0-based) that shows stored row `index` (file order), or -1 when the
    /// filter or search hides it or there is no such row.
    int rowOfStored(qsizetype index) const;

    // Every stored row in file order, whatever the filter and search; an open edit shows in its
    // row, a row being inserted is not yet among them. Nothing here moves the cursor.
    int storedRowCount() const { return int(m_rows.size()); }
    QVariant storedValueAt(int index, int field) const;
    QString storedTextAt(int index, int field) const;
    /// The texts of every field of row `row` as the table shows it, unpacked once.
    QStringList rowTexts(int row) const;
    /// As rowTexts, for stored row `index` in file order.
    QStringList storedRowTexts(int index) const;
    /// As rowTexts and storedRowTexts, into `texts`, whose strings keep their room: a loop over
    /// many rows into one list makes few strings.
    void rowTexts(int row, QStringList &texts) const;
    void storedRowTexts(int index, QStringList &texts) const;

    // Changes of stored rows by file position, whatever the filter and search (for undo). Each
    // goes through the storage's checks like any post; the cursor stays on its row where it can.
    // Inside a bulk group the visible rows are brought up to date when the group ends.
    void updateStoredRow(qsizetype index, const QList<QVariant> &values);
    void insertStoredRow(qsizetype index, const QList<QVariant> &values);
    void removeStoredRow(qsizetype index);

Q_SIGNALS:
    /// The visible rows changed as a whole (filter, insert, delete, refresh).
    void rowsReset();
    /// The values of visible row `row` changed.
    void rowChanged(int row);
    /// The current row moved to `row` (-1 when there is none).
    void currentChanged(int row);
    /// A change reached the table (inside a group: reached the group).
    void stored(const StoredChange &change);
    /// The outermost bulk group ended: `kept` false when cancelled, its changes dropped.
    void groupEnded(bool kept);
    /// The rows were read again from the table (refresh, a failed group): earlier positions may
    /// no longer hold.
    void reloaded();
    /// The table was closed (see isClosed), or a refresh opened it again.
    void closedChanged();

private:
    void load();
    void rebuildView();
    bool passes(const RowValues &row) const;
    QStringList textsOf(const QList<QVariant> &values) const;
    qsizetype fileIndexOf(int row) const;
    /// Posts a modified row or cancels an unmodified one before the cursor moves.
    void checkBrowseMode();
    void startInsert(qsizetype filePos);
    /// Writes `row` at stored position `pos` and keeps it (and the keys of the rows after it).
    void storeInsert(qsizetype pos, Row &row);
    void moveTo(int row);
    void notifyReset();
    void notifyRow(int row);
    /// Runs a write of the storage, noting a failure inside a bulk group.
    template<typename Write>
    void write(Write &&write);
    /// A write or the end of the running group failed with `kind`.
    void noteGroupFailure(ToolkitError::Kind kind);
    /// Puts the rows right after the group failed at its end (or cancelled: `cancelled`).
    void recoverFailedGroup(bool cancelled);
    void closeTable(const std::exception &why);
    /// Puts the cursor on the visible row at or after stored row `fileIndex` (or keeps it
    /// where it is for -1), within the rows.
    void moveNear(qsizetype fileIndex);
    /// The visible rows after a stored-row change: at once, or at the end of the group.
    void storedRowsChanged();
    void rebuildAfterStoredChanges();

    std::unique_ptr<TableStorage> m_storage;
    QList<Field> m_fields;
    RowStore m_rows;
    /// File indices of the visible rows; empty while no filter is in force (all rows visible).
    QList<qsizetype> m_view;
    bool m_viewAll = true;

    int m_current = -1;
    bool m_eof = false;
    bool m_bof = false;

    State m_state = State::Browse;
    Row m_buffer;
    /// The values of the edited row as stored, while it is being edited.
    QList<QVariant> m_editOriginal;
    bool m_modified = false;
    qsizetype m_insertFilePos = -1;

    QString m_filterText;
    RowPredicate m_filter;
    bool m_filtered = false;
    QString m_searchText;
    RowPredicate m_search;

    int m_disabled = 0;
    bool m_resetPending = false;

    int m_bulkDepth = 0;
    bool m_bulkFailed = false;
    /// Another program's lock refused a write or the end of the running group.
    bool m_groupLocked = false;
    /// The rows at the outermost beginBulk, and the stored row the cursor was on then.
    std::optional<RowStore> m_groupStart;
    qsizetype m_groupStartRow = -1;
    QString m_closedReason;
    /// Stored-row changes inside a group left the visible rows to be rebuilt.
    bool m_viewStale = false;
};
