// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/dataset.h"

#include "common/toolkiterror.h"
#include "data/storagemessages.h"

#include <QMetaMethod>

#include <algorithm>

namespace {

/// The fields an update changed, with their old and new values.
StoredChange updateOf(qsizetype index, const QList<QVariant> &before, const QList<QVariant> &after)
{
    // The three lists run in step, one entry per changed field: before {1, "a"} and after {1, "b"}
    // give fields {1}, before {"a"}, after {"b"}.
    StoredChange change {StoredChange::Kind::Update, index, {}, {}, {}};
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QVariant old = before.value(i);
        // Validity is compared on its own, so going from no value to a value counts as a change
        // whatever QVariant's comparison makes of the pair.
        if (old.isValid() != after[i].isValid() || old != after[i]) {
            change.fields.append(int(i));
            change.before.append(old);
            change.after.append(after[i]);
        }
    }
    return change;
}

} // namespace

Dataset::Dataset(std::unique_ptr<TableStorage> storage, QObject *parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
    // The order matters: the view is computed from the loaded rows, and recordCount reads the
    // view.
    load();
    rebuildView();
    m_current = recordCount() > 0 ? 0 : -1;
}

Dataset::~Dataset() = default;

QString Dataset::tableName() const
{
    return m_storage->tableName();
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    names.reserve(m_fields.size());
    for (const Field &f : m_fields)
        names << f.name;
    return names;
}

int Dataset::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool Dataset::isReadOnly() const
{
    // A closed table counts as read-only, so ensureWritable stops its writes without a separate
    // check.
    return isClosed() || m_storage->isReadOnly();
}

QString Dataset::readOnlyReason() const
{
    if (isClosed())
        return m_closedReason;
    if (!m_storage->isReadOnly())
        return {};
    const QString reason = m_storage->readOnlyReason();
    return reason.isEmpty() ? tr("表 %1 只能读取，不能修改").arg(tableName()) : reason;
}

void Dataset::load()
{
    m_fields = m_storage->fields();
    // Rows gather in a local store that replaces m_rows after the whole read succeeds. A throw
    // halfway leaves m_rows untouched, which recoverFailedGroup relies on when it already knows
    // the rows.
    RowStore rows;
    m_storage->readRows(
        [&rows](const QList<QVariant> &values, qint64 key) { rows.append(values, key); });
    rows.squeeze();
    m_rows = std::move(rows);
}

bool Dataset::passes(const RowValues &row) const
{
    // A row must pass both the filter and the search; a parsed filter that is switched off is
    // ignored.
    if (m_filtered && m_filter && !m_filter(row))
        return false;
    return !m_search || m_search(row);
}

void Dataset::rebuildView()
{
    // With nothing in force, a visible row number equals its file index, so no index list is
    // built.
    m_viewAll = !(m_filtered && m_filter) && !m_search;
    m_view.clear();
    if (m_viewAll)
        return;
    // Walking in file order keeps m_view ascending, which the binary searches over it need. If
    // rows 0, 2 and 5 pass, m_view is {0, 2, 5}.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows.values(i)))
            m_view.append(i);
    }
}

int Dataset::recordCount() const
{
    const qsizetype stored = m_viewAll ? m_rows.size() : m_view.size();
    return int(stored) + (m_state == State::Insert ? 1 : 0);
}

qsizetype Dataset::fileIndexOf(int row) const
{
    // Rows below the pending one are shown one place lower than they are stored: with an insert at
    // row 2 and no filter, visible row 3 is stored row 2. The pending row itself has no stored
    // index, so readers such as valueAt turn to m_buffer before calling this.
    if (m_state == State::Insert && row > m_current)
        --row;
    return m_viewAll ? row : m_view.value(row, -1);
}

bool Dataset::isPendingRow(int row) const
{
    return m_state == State::Insert && row == m_current;
}

int Dataset::rowOfStored(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return -1;
    qsizetype row = index;
    if (!m_viewAll) {
        // With m_view {0, 2, 5}, index 2 is found at row 1, while index 3 lands on the entry 5,
        // does not match and counts as hidden.
        const auto at = std::lower_bound(m_view.cbegin(), m_view.cend(), index);
        if (at == m_view.cend() || *at != index)
            return -1;
        row = at - m_view.cbegin();
    }
    // A row being inserted stands before the row at its place.
    if (m_state == State::Insert && row >= m_current)
        ++row;
    return int(row);
}

QVariant Dataset::valueAt(int row, int field) const
{
    // An edited row is served from the buffer as well as an inserted one, because m_rows keeps the
    // old values until post has written them.
    if (m_state != State::Browse && row == m_current)
        return m_buffer.values.value(field);
    const qsizetype index = fileIndexOf(row);
    // Without a filter fileIndexOf returns the row unchecked, so this test is what catches numbers
    // out of range.
    if (index < 0 || index >= m_rows.size())
        return {};
    return m_rows.value(index, field);
}

QString Dataset::textAt(int row, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    return valueText(valueAt(row, field), m_fields[field].type);
}

QVariant Dataset::storedValueAt(int index, int field) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    // Insert needs no case here: the pending row has no place in m_rows, so no stored index refers
    // to it.
    if (m_state == State::Edit && fileIndexOf(m_current) == index)
        return m_buffer.values.value(field);
    return m_rows.value(index, field);
}

QString Dataset::storedTextAt(int index, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    return valueText(storedValueAt(index, field), m_fields[field].type);
}

QStringList Dataset::rowTexts(int row) const
{
    QStringList texts;
    rowTexts(row, texts);
    return texts;
}

QStringList Dataset::storedRowTexts(int index) const
{
    QStringList texts;
    storedRowTexts(index, texts);
    return texts;
}

void Dataset::rowTexts(int row, QStringList &texts) const
{
    if (m_state != State::Browse && row == m_current) {
        texts = textsOf(m_buffer.values);
        return;
    }
    const qsizetype index = fileIndexOf(row);
    // A row that does not exist still gives one text per field, made from invalid values, so
    // callers can index the list by field.
    if (index < 0 || index >= m_rows.size())
        texts = textsOf({});
    else
        m_rows.texts(index, m_fields, texts);
}

void Dataset::storedRowTexts(int index, QStringList &texts) const
{
    if (index < 0 || index >= m_rows.size())
        texts = textsOf({});
    else if (m_state == State::Edit && fileIndexOf(m_current) == index)
        texts = textsOf(m_buffer.values);
    else
        m_rows.texts(index, m_fields, texts);
}

QStringList Dataset::textsOf(const QList<QVariant> &values) const
{
    QStringList texts;
    texts.reserve(m_fields.size());
    for (qsizetype f = 0; f < m_fields.size(); ++f)
        texts << valueText(values.value(f), m_fields[f].type);
    return texts;
}

QVariant Dataset::value(int field) const
{
    return valueAt(m_current, field);
}

QString Dataset::fieldText(int field) const
{
    return textAt(m_current, field);
}

QString Dataset::fieldText(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw ToolkitError(
            StorageMessages::noField(tableName(), name), ToolkitError::Kind::Missing);
    return fieldText(index);
}

void Dataset::moveTo(int row)
{
    // Neither the range nor an open edit is checked here; callers settle both first, by
    // checkBrowseMode and their own row count.
    m_current = row;
    // Bound views follow once, when the display is resumed, not through every row of a loop.
    if (m_disabled > 0) {
        m_resetPending = true;
        return;
    }
    Q_EMIT currentChanged(m_current);
}

void Dataset::setRecNo(int recNo)
{
    checkBrowseMode();
    // Counted after checkBrowseMode, since a post can hide the row and a cancelled insert takes
    // one away. With 5 rows, record 9 is clamped to 5 and becomes row 4.
    const int count = recordCount();
    if (count == 0)
        return;
    m_eof = m_bof = false;
    moveTo(std::clamp(recNo, 1, count) - 1);
}

void Dataset::first()
{
    checkBrowseMode();
    m_eof = false;
    m_bof = true;
    if (recordCount() > 0)
        moveTo(0);
}

void Dataset::last()
{
    checkBrowseMode();
    m_bof = false;
    m_eof = true;
    if (recordCount() > 0)
        moveTo(recordCount() - 1);
}

void Dataset::next()
{
    checkBrowseMode();
    m_bof = false;
    // The end flag is set by the step that finds no further row, while the cursor stays on the
    // last one. With 3 rows, two calls reach row 2 and the third sets m_eof, so a loop testing
    // eof() after each step handles the last row too.
    if (m_current + 1 < recordCount())
        moveTo(m_current + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0)
        moveTo(m_current - 1);
    else
        m_bof = true;
}

void Dataset::ensureWritable() const
{
    if (isReadOnly())
        throw ToolkitError(readOnlyReason(), ToolkitError::Kind::ReadOnly);
}

void Dataset::edit()
{
    // A row already open is left alone, so several setFieldText calls collect in one buffer.
    if (m_state != State::Browse)
        return;
    // With no visible row to edit, a new one is started, so setting a field on an empty table
    // begins an insert.
    if (recordCount() == 0) {
        append();
        return;
    }
    ensureWritable();
    // The row's key comes along in the buffer; post uses it for both the old and the new row it
    // hands to the storage.
    m_buffer = m_rows.row(fileIndexOf(m_current));
    // Shared with the buffer until it changes: the post needs the row as read, unpacked once.
    m_editOriginal = m_buffer.values;
    m_modified = false;
    m_state = State::Edit;
}

void Dataset::setFieldText(int field, const QString &text)
{
    if (field < 0 || field >= m_fields.size())
        throw ToolkitError(tr("表 %1 没有第 %2 个字段").arg(tableName()).arg(field + 1),
            ToolkitError::Kind::Missing);
    // Convert before touching the row, so a bad text leaves it as it was.
    const QVariant converted = valueFromText(m_fields[field], text);
    // This may move the cursor, when it starts an insert, so m_current is read for the
    // notification only afterwards.
    edit();
    m_buffer.values[field] = converted;
    m_modified = true;
    notifyRow(m_current);
}

void Dataset::setFieldText(const QString &name, const QString &text)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw ToolkitError(
            StorageMessages::noField(tableName(), name), ToolkitError::Kind::Missing);
    setFieldText(index, text);
}

void Dataset::setValues(const QList<QVariant> &values)
{
    edit();
    // Missing values become invalid and surplus ones are ignored: two values for a table of four
    // fields empty the last two.
    for (qsizetype i = 0; i < m_buffer.values.size(); ++i)
        m_buffer.values[i] = values.value(i);
    m_modified = true;
    notifyRow(m_current);
}

void Dataset::startInsert(qsizetype filePos)
{
    checkBrowseMode();
    // Refused before the buffer and state change, so a read-only table stays in Browse.
    ensureWritable();
    m_buffer = Row {QList<QVariant>(m_fields.size()), 0};
    // Kept apart from the cursor because under a filter the visible row and the file position
    // differ.
    m_insertFilePos = filePos;
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
    notifyReset();
}

void Dataset::insert()
{
    checkBrowseMode();
    const int count = recordCount();
    if (count == 0) {
        append();
        return;
    }
    // The file position is taken while still in Browse, with no pending row to allow for. With
    // m_view {0, 2, 5} and the cursor on row 1, the new row goes to file position 2.
    startInsert(fileIndexOf(m_current));
    moveTo(m_current);
}

void Dataset::append()
{
    checkBrowseMode();
    // The count before the insert is the visible number of the new row. With 3 of 10 stored rows
    // visible, it is stored at position 10 and shown as row 3.
    const int end = recordCount();
    startInsert(m_rows.size());
    moveTo(end);
}

void Dataset::post()
{
    if (m_state == State::Edit) {
        // An edit that changed nothing ends without a write or a signal.
        if (!m_modified) {
            m_state = State::Browse;
            return;
        }
        const qsizetype index = fileIndexOf(m_current);
        const Row before {m_editOriginal, m_buffer.key};
        // Memory is changed only after the storage has accepted the row. If this throws, the
        // state, the buffer and m_editOriginal are all intact, and post can be tried again.
        write([&] { m_storage->updateRow(index, before, m_buffer); });
        m_editOriginal.clear();
        m_rows.replace(index, m_buffer);
        // Working out the changed fields is skipped when nobody listens.
        if (isSignalConnected(QMetaMethod::fromSignal(&Dataset::stored)))
            Q_EMIT stored(updateOf(index, before.values, m_buffer.values));
        // m_modified may stay set: it has no effect in Browse, and edit and startInsert clear it.
        m_state = State::Browse;
        // The new values may no longer match the filter; the row then leaves the view and the next
        // one takes its number. If it was row 4 of 5, the cursor falls back to 3; if it was the
        // sole one, to -1.
        if (!m_viewAll && !passes(m_buffer.values)) {
            m_view.removeAt(m_current);
            m_current = std::min(m_current, recordCount() - 1);
            notifyReset();
            return;
        }
        notifyRow(m_current);
    } else if (m_state == State::Insert) {
        const qsizetype pos = m_insertFilePos;
        // A throw here leaves the dataset in Insert with the buffer intact.
        storeInsert(pos, m_buffer);
        m_state = State::Browse;
        Q_EMIT stored({StoredChange::Kind::Insert, pos, {}, {}, m_buffer.values});
        if (!m_viewAll) {
            // Rows after the new one moved down by one in file order.
            auto at = std::lower_bound(m_view.begin(), m_view.end(), pos);
            for (auto it = at; it != m_view.end(); ++it)
                ++*it;
            if (passes(m_buffer.values))
                m_view.insert(at, pos);
            else
                m_current = std::min(m_current, recordCount() - 1);
        }
        notifyReset();
    }
}

void Dataset::cancel()
{
    if (m_state == State::Browse)
        return;
    const State was = m_state;
    // Set before recordCount is called, so that the dropped row is no longer counted. Cancelling
    // an append to 3 rows takes the cursor from 3 to 2.
    m_state = State::Browse;
    m_modified = false;
    if (was == State::Insert) {
        m_current = std::min(m_current, recordCount() - 1);
        notifyReset();
    } else {
        notifyRow(m_current);
    }
}

void Dataset::checkBrowseMode()
{
    if (m_state == State::Browse)
        return;
    // A failing post throws through here, so the move or change the caller had in mind does not
    // happen and the row stays open.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::remove()
{
    // A pending row was never stored, so dropping the buffer is all that deleting it takes.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // An open edit is dropped rather than posted, as its row is about to go.
    cancel();
    if (recordCount() == 0)
        return;
    ensureWritable();
    const qsizetype index = fileIndexOf(m_current);
    // Copied out first: the storage is given the row as known here, and the signal needs its
    // values after m_rows has lost it.
    const Row row = m_rows.row(index);
    write([&] { m_storage->deleteRow(index, row); });
    m_rows.remove(index);
    Q_EMIT stored({StoredChange::Kind::Delete, index, {}, row.values, {}});
    if (!m_viewAll) {
        m_view.removeAt(m_current);
        // Later rows moved up by one in the file: m_view {0, 2, 5} without its entry 2 is {0, 5},
        // then {0, 4}.
        for (qsizetype i = m_current; i < m_view.size(); ++i)
            --m_view[i];
    }
    m_current = std::min(m_current, recordCount() - 1);
    notifyReset();
}

void Dataset::removeAll()
{
    cancel();
    if (m_rows.size() == 0)
        return;
    ensureWritable();
    write([&] {
        // The storage fetches the rows through this callback, so m_rows must stay whole until the
        // write returns.
        m_storage->deleteAllRows(m_rows.size(), [this](qsizetype pos) { return m_rows.row(pos); });
    });
    if (isSignalConnected(QMetaMethod::fromSignal(&Dataset::stored))) {
        // The signals are sent while m_rows is still filled, since each carries its row's values.
        // Going from the end, every index is right at the moment it is reported.
        for (qsizetype index = m_rows.size() - 1; index >= 0; --index)
            Q_EMIT stored({StoredChange::Kind::Delete, index, {}, m_rows.row(index).values, {}});
    }
    m_rows.clear();
    m_view.clear();
    m_current = -1;
    m_eof = m_bof = false;
    notifyReset();
}

void Dataset::storeInsert(qsizetype pos, Row &row)
{
    // The storage places the row between the keys of its neighbours, and may move the keys of
    // the rows after it to make room; the keys held here follow, so later writes find them.
    TableStorage::Neighbours neighbours;
    // At either end of the table the neighbour on that side keeps its default. For pos 3 the
    // neighbours are rows 2 and 3.
    if (pos > 0)
        neighbours.previous = m_rows.key(pos - 1);
    if (pos < m_rows.size())
        neighbours.next = m_rows.key(pos);
    qint64 moved = 0;
    write([&] { moved = m_storage->insertRow(pos, row, neighbours); });
    // The row goes in before the keys are shifted, so the rows that followed it now start at pos +
    // 1 and its own key is not touched.
    m_rows.insert(pos, row);
    if (moved != 0)
        m_rows.shiftKeys(pos + 1, moved);
}

void Dataset::refresh()
{
    checkBrowseMode();
    // If the read throws, the closed reason below is not cleared and a closed table remains
    // closed.
    load();
    const bool reopened = isClosed();
    m_closedReason.clear();
    rebuildView();
    // Raising to 0 first and limiting last gives -1 for an empty table, the value for no current
    // row.
    m_current = std::min(std::max(m_current, 0), recordCount() - 1);
    notifyReset();
    Q_EMIT reloaded();
    if (reopened)
        Q_EMIT closedChanged();
}

template<typename Write>
void Dataset::write(Write &&write)
{
    // The error is noted for endBulk and passed on, so the caller skips its in-memory change. A
    // caller that swallows it still cannot make the group end as if all had gone well.
    try {
        write();
    } catch (const ToolkitError &error) {
        if (m_bulkDepth > 0)
            noteGroupFailure(error.kind());
        throw;
    } catch (...) {
        if (m_bulkDepth > 0)
            noteGroupFailure(ToolkitError::Kind::General);
        throw;
    }
}

void Dataset::noteGroupFailure(ToolkitError::Kind kind)
{
    m_bulkFailed = true;
    if (kind == ToolkitError::Kind::Locked)
        m_groupLocked = true;
}

void Dataset::beginBulk()
{
    // Called before the depth is raised, so a throw leaves no group open here. Nested levels are
    // passed on to the storage too.
    m_storage->beginBulk();
    if (m_bulkDepth++ == 0) {
        m_bulkFailed = false;
        m_groupLocked = false;
        // Cheap: the packed rows are shared until the group changes them.
        m_groupStart = m_rows;
        // Remembered as a file index, because visible numbers may mean other rows once the view is
        // rebuilt.
        m_groupStartRow = m_current >= 0 ? fileIndexOf(m_current) : -1;
    }
}

void Dataset::endBulk()
{
    if (m_bulkDepth == 0)
        return;
    // Lowered before the storage is called, so the count is right even when ending the group
    // throws.
    const bool outermost = --m_bulkDepth == 0;
    try {
        m_storage->endBulk();
    } catch (const ToolkitError &error) {
        if (outermost) {
            noteGroupFailure(error.kind());
            recoverFailedGroup(false);
        }
        throw;
    } catch (...) {
        if (outermost) {
            noteGroupFailure(ToolkitError::Kind::General);
            recoverFailedGroup(false);
        }
        throw;
    }
    if (!outermost)
        return;
    // A write failed earlier but the storage ended the group without an error: the rows are put
    // right and nothing is thrown, as the failed write already did so.
    if (m_bulkFailed) {
        recoverFailedGroup(false);
        return;
    }
    m_groupStart.reset();
    // Runs before the signal, so that listeners find the visible rows up to date.
    rebuildAfterStoredChanges();
    Q_EMIT groupEnded(true);
}

void Dataset::cancelBulk()
{
    m_state = State::Browse;
    m_modified = false;
    if (m_bulkDepth == 0) {
        // No group to drop (a failed end has already put the rows right).
        notifyReset();
        return;
    }
    // The storage must drop the group first, since recoverFailedGroup asks it for the outcome.
    m_storage->cancelBulk();
    recoverFailedGroup(true);
}

// endBulk has already lowered m_bulkDepth when it comes here; for a cancel it is lowered here.
void Dataset::recoverFailedGroup(bool cancelled)
{
    // An inner cancel drops the outer group too, which goes on from the rows it started with.
    const bool ended = !cancelled || --m_bulkDepth == 0;
    const TableStorage::GroupOutcome outcome = m_storage->lastGroupOutcome();
    // Copied because the flag is cleared below, before the decision whether to read.
    const bool locked = m_groupLocked;
    m_state = State::Browse;
    m_modified = false;
    m_viewStale = false;
    if (ended) {
        m_bulkFailed = false;
        m_groupLocked = false;
    }

    // When the storage kept the group, m_rows already holds its successful writes and stands as it
    // is.
    bool known = outcome == TableStorage::GroupOutcome::Kept;
    if (outcome == TableStorage::GroupOutcome::Dropped && m_groupStart) {
        // An outer group that goes on may need the snapshot again, so it is copied then and moved
        // out only at the end.
        m_rows = ended ? std::move(*m_groupStart) : *m_groupStart;
        known = true;
    }
    const qsizetype anchor = m_groupStartRow;
    if (ended)
        m_groupStart.reset();

    // Reading the table again also shows what another program stored meanwhile; but a table
    // that another program keeps locked would only make the read wait for the same lock, and
    // the rows are known without it.
    bool read = false;
    // Unknown rows are read even when a lock was met, as there is nothing else to show; known rows
    // are read again only when no lock was met.
    if (!known || !locked) {
        try {
            load();
            read = true;
        } catch (const std::exception &error) {
            // With the rows known, a failed read is passed over and m_rows stays in use.
            if (!known) {
                closeTable(error);
                return;
            }
        }
    }
    rebuildView();
    moveNear(anchor);
    notifyReset();
    // One of the two signals is sent, not both. A cancel is reported as groupEnded(false) even if
    // the table was read again.
    if (read && !cancelled)
        Q_EMIT reloaded();
    else if (ended || m_bulkDepth > 0)
        Q_EMIT groupEnded(!cancelled && outcome == TableStorage::GroupOutcome::Kept);
}

void Dataset::closeTable(const std::exception &why)
{
    const auto *toolkit = dynamic_cast<const ToolkitError *>(&why);
    const QString detail = toolkit ? toolkit->message() : QString::fromUtf8(why.what());
    // Set before the signals below, so their receivers already see isClosed() as true.
    m_closedReason = tr("表 %1 的修改没有全部写入，又无法重新读取它（%2）；为免显示与文件不符的行，"
                        "该表已关闭，请重新加载数据库")
                         .arg(tableName(), detail);
    m_rows.clear();
    m_view.clear();
    // Makes recordCount follow the emptied m_rows even if a filter is set.
    m_viewAll = true;
    m_current = -1;
    m_eof = m_bof = false;
    notifyReset();
    Q_EMIT reloaded();
    Q_EMIT closedChanged();
}

void Dataset::moveNear(qsizetype fileIndex)
{
    // The visible row at or after `fileIndex`, else the last one.
    if (fileIndex >= 0) {
        if (m_viewAll) {
            m_current = int(fileIndex);
        } else {
            const auto at = std::lower_bound(m_view.cbegin(), m_view.cend(), fileIndex);
            // With m_view {0, 2, 5}, file index 3 leads to row 2, which shows stored row 5. Index
            // 6 gives 3, past the end, and is limited to 2 below.
            m_current = int(at - m_view.cbegin());
        }
    }
    m_current = std::min(std::max(m_current, 0), recordCount() - 1);
}

void Dataset::updateStoredRow(qsizetype index, const QList<QVariant> &values)
{
    // Settled before the range check, since posting an open insert changes the number of stored
    // rows.
    checkBrowseMode();
    ensureWritable();
    if (index < 0 || index >= m_rows.size())
        throw ToolkitError(
            tr("表 %1 没有第 %2 行").arg(tableName()).arg(index + 1), ToolkitError::Kind::Missing);
    const Row before = m_rows.row(index);
    Row after {values, before.key};
    // Brings the list to one value per field, padding with invalid values or cutting the surplus.
    after.values.resize(m_fields.size());
    write([&] { m_storage->updateRow(index, before, after); });
    m_rows.replace(index, after);
    if (isSignalConnected(QMetaMethod::fromSignal(&Dataset::stored)))
        Q_EMIT stored(updateOf(index, before.values, after.values));
    storedRowsChanged();
}

void Dataset::insertStoredRow(qsizetype index, const QList<QVariant> &values)
{
    checkBrowseMode();
    ensureWritable();
    // An index equal to the row count is allowed and adds the row at the end.
    if (index < 0 || index > m_rows.size())
        throw ToolkitError(
            tr("表 %1 没有第 %2 行").arg(tableName()).arg(index + 1), ToolkitError::Kind::Missing);
    Row row {values, 0};
    row.values.resize(m_fields.size());
    storeInsert(index, row);
    Q_EMIT stored({StoredChange::Kind::Insert, index, {}, {}, row.values});
    storedRowsChanged();
}

void Dataset::removeStoredRow(qsizetype index)
{
    checkBrowseMode();
    ensureWritable();
    if (index < 0 || index >= m_rows.size())
        throw ToolkitError(
            tr("表 %1 没有第 %2 行").arg(tableName()).arg(index + 1), ToolkitError::Kind::Missing);
    const Row row = m_rows.row(index);
    write([&] { m_storage->deleteRow(index, row); });
    m_rows.remove(index);
    Q_EMIT stored({StoredChange::Kind::Delete, index, {}, row.values, {}});
    storedRowsChanged();
}

void Dataset::storedRowsChanged()
{
    // Rebuilding a filtered view after every row of a long undo would be quadratic.
    m_viewStale = true;
    if (m_bulkDepth == 0)
        rebuildAfterStoredChanges();
}

void Dataset::rebuildAfterStoredChanges()
{
    if (!m_viewStale)
        return;
    m_viewStale = false;
    rebuildView();
    // The cursor keeps its visible number, limited to the rows there are.
    m_current = std::min(std::max(m_current, 0), recordCount() - 1);
    notifyReset();
}

void Dataset::flush()
{
    m_storage->flush();
}

void Dataset::setFilter(const QString &text)
{
    // Parsed before anything else, so a faulty text also leaves an open edit untouched.
    RowPredicate parsed
        = text.trimmed().isEmpty() ? RowPredicate() : RowFilter::parse(text, m_fields);
    checkBrowseMode();
    // Taken while the old view is still in place; afterwards the visible number could mean another
    // row.
    const qsizetype currentFile = fileIndexOf(m_current);
    m_filterText = text;
    m_filter = std::move(parsed);
    rebuildView();
    // Stay on the same row when it is still visible.
    if (m_viewAll) {
        m_current = int(currentFile);
    } else {
        // A hidden row gives way to the next visible one. Coming from stored row 5 to a view {1,
        // 4}, the search gives 2, which is limited to row 1.
        const auto at = std::lower_bound(m_view.cbegin(), m_view.cend(), currentFile);
        m_current = int(at - m_view.cbegin());
    }
    m_current = std::min(std::max(m_current, 0), recordCount() - 1);
    notifyReset();
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    // Setting the same text again rebuilds the view under the new flag and keeps the cursor near
    // its row.
    setFilter(m_filterText);
}

void Dataset::setSearchText(const QString &text)
{
    m_searchText = text;
    m_search = text.isEmpty() ? RowPredicate() : RowFilter::contains(text, m_fields);
    // Goes through setFilter to rebuild the view; the table filter stays in force beside the
    // search.
    setFilter(m_filterText);
}

void Dataset::disableControls()
{
    ++m_disabled;
}

void Dataset::enableControls()
{
    // The first test keeps a surplus call from taking the count below zero; nested pairs wait for
    // the outermost one.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_resetPending) {
        // Cleared before the signals, so a reset requested by one of their handlers is not lost.
        m_resetPending = false;
        Q_EMIT rowsReset();
        Q_EMIT currentChanged(m_current);
    }
}

void Dataset::notifyReset()
{
    if (m_disabled > 0) {
        m_resetPending = true;
        return;
    }
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_current);
}

void Dataset::notifyRow(int row)
{
    if (m_disabled > 0) {
        // Which row changed is not remembered, so even a single change ends in a full reset when
        // the display resumes.
        m_resetPending = true;
        return;
    }
    Q_EMIT rowChanged(row);
}
