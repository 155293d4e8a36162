// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/edithistory.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"

#include <QScopedValueRollback>

// Keeps undo and redo stacks of the row changes a followed dataset reports. A change stored
// outside a bulk group becomes a step at once; changes inside one gather in m_pending until
// groupEnded turns them into a single step or drops them. undo and redo pass the last step to
// replay, which writes it through the dataset as one bulk group, and only then move it to the
// other stack. While replay runs, m_replaying makes the signal handlers ignore the dataset's own
// reports, so replayed writes are not recorded again.
EditHistory::EditHistory(QObject *parent)
    : QObject(parent)
{
}

void EditHistory::follow(Dataset *dataset)
{
    // The old dataset must stop reporting here, or its changes would land in the history of the
    // new one.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    clear();
    if (!dataset)
        return;
    connect(dataset, &Dataset::stored, this, &EditHistory::record);
    connect(dataset, &Dataset::groupEnded, this, &EditHistory::groupEnded);
    // A reload during replay must not clear the stacks: replay holds a reference to a step that
    // still sits in one of them.
    connect(dataset, &Dataset::reloaded, this, [this] {
        if (!m_replaying)
            clear();
    });
}

void EditHistory::clear()
{
    // m_pending goes too, so changes gathered before a reload cannot join a later step.
    m_undo.clear();
    m_redo.clear();
    m_pending.clear();
    Q_EMIT changed();
}

void EditHistory::record(const StoredChange &change)
{
    if (m_replaying)
        return;
    // An update that changed no field would give an undo step with no effect.
    if (change.kind == StoredChange::Kind::Update && change.fields.isEmpty())
        return;
    if (m_dataset && m_dataset->inBulk()) {
        m_pending.append(change);
        return;
    }
    m_undo.append(Step {change});
    // A new change invalidates the undone steps, whose row positions and values assume the table
    // as it was before.
    m_redo.clear();
    Q_EMIT changed();
}

void EditHistory::groupEnded(bool kept)
{
    if (m_replaying)
        return;
    // Emptied even when the group was not kept, so its changes cannot leak into the next group.
    Step step = std::exchange(m_pending, {});
    if (!kept || step.isEmpty())
        return;
    m_undo.append(std::move(step));
    m_redo.clear();
    Q_EMIT changed();
}

void EditHistory::undo()
{
    if (m_undo.isEmpty() || !m_dataset)
        return;
    // If replay throws, the lines below are skipped and the step stays on top of its stack.
    replay(m_undo.last(), true);
    m_redo.append(m_undo.takeLast());
    Q_EMIT changed();
}

void EditHistory::redo()
{
    if (m_redo.isEmpty() || !m_dataset)
        return;
    replay(m_redo.last(), false);
    m_undo.append(m_redo.takeLast());
    Q_EMIT changed();
}

void EditHistory::replay(const Step &step, bool backwards)
{
    // Comes before cancel, so a refusal leaves an open edit untouched.
    m_dataset->ensureWritable();
    // An edit still open is not part of the history; leaving it first keeps the positions true.
    m_dataset->cancel();
    // Reset on every way out, including a throw; otherwise recording would stay off.
    const QScopedValueRollback replaying(m_replaying, true);
    m_dataset->disableControls();
    m_dataset->beginBulk();
    try {
        if (backwards) {
            // Each index is true only for the table as it was when that change was made, so the
            // last change is taken back first. If a group inserted row 3 and then updated it, the
            // update is reverted before the row is removed.
            for (auto it = step.crbegin(); it != step.crend(); ++it)
                revert(*it);
        } else {
            for (const StoredChange &change : step)
                reapply(change);
        }
    } catch (...) {
        // Drops the rows already written in this group before the display resumes, then passes the
        // error on to the caller.
        m_dataset->cancelBulk();
        m_dataset->enableControls();
        throw;
    }
    try {
        m_dataset->endBulk();
    } catch (...) {
        m_dataset->enableControls();
        throw;
    }
    m_dataset->enableControls();
}

void EditHistory::expect(
    qsizetype index, const QList<int> &fields, const QList<QVariant> &values) const
{
    // Comparing validity first keeps null apart from any valid value, whatever QVariant's own
    // comparison says.
    const auto differs
        = [](const QVariant &a, const QVariant &b) { return a.isValid() != b.isValid() || a != b; };
    // The range test comes first because same guards the loop, so no value is read from a row that
    // does not exist.
    bool same = index >= 0 && index < m_dataset->storedRowCount();
    for (qsizetype i = 0; same && i < values.size(); ++i) {
        // An empty field list means the values cover the row from field 0. With fields {2, 5}, the
        // second value is compared with field 5; with no fields, with field 1.
        const int field = fields.isEmpty() ? int(i) : fields[i];
        same = !differs(m_dataset->storedValueAt(int(index), field), values[i]);
    }
    if (!same)
        throw ToolkitError(tr("表 %1 的第 %2 行已不是这次修改后的样子，不能撤销或重做")
                               .arg(m_dataset->tableName())
                               .arg(index + 1),
            ToolkitError::Kind::Conflict);
}

void EditHistory::revert(const StoredChange &change)
{
    switch (change.kind) {
    case StoredChange::Kind::Update: {
        expect(change.index, change.fields, change.after);
        // updateStoredRow is given a full row, so the current values are read first and only the
        // changed fields overlaid. With fields {2} and before {10}, field 2 becomes 10 and the
        // others keep what is stored now.
        QList<QVariant> values(m_dataset->fieldCount());
        for (int field = 0; field < m_dataset->fieldCount(); ++field)
            values[field] = m_dataset->storedValueAt(int(change.index), field);
        for (qsizetype i = 0; i < change.fields.size(); ++i)
            values[change.fields[i]] = change.before[i];
        m_dataset->updateStoredRow(change.index, values);
        break;
    }
    case StoredChange::Kind::Insert:
        // The whole row is compared, so a row edited since its insertion is not removed.
        expect(change.index, {}, change.after);
        m_dataset->removeStoredRow(change.index);
        break;
    case StoredChange::Kind::Delete:
        m_dataset->insertStoredRow(change.index, change.before);
        break;
    }
}

// Mirror of revert: the row must hold the before values, and the after values are written.
void EditHistory::reapply(const StoredChange &change)
{
    switch (change.kind) {
    case StoredChange::Kind::Update: {
        expect(change.index, change.fields, change.before);
        QList<QVariant> values(m_dataset->fieldCount());
        for (int field = 0; field < m_dataset->fieldCount(); ++field)
            values[field] = m_dataset->storedValueAt(int(change.index), field);
        for (qsizetype i = 0; i < change.fields.size(); ++i)
            values[change.fields[i]] = change.after[i];
        m_dataset->updateStoredRow(change.index, values);
        break;
    }
    case StoredChange::Kind::Insert:
        m_dataset->insertStoredRow(change.index, change.after);
        break;
    case StoredChange::Kind::Delete:
        expect(change.index, {}, change.before);
        m_dataset->removeStoredRow(change.index);
        break;
    }
}
