// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/dataset.h"
#include "data/storedchange.h"

#include <QList>
#include <QObject>
#include <QPointer>

/// The changes this editor made to one dataset since it was loaded, as steps to undo and redo:
/// a post or a delete on its own is one step, a bulk group (a paste, a row command, a
/// renumbering) is one step.
///
/// Undo and redo write through the dataset, so the storage's checks apply as to any write: a row
/// that another program changed is refused, not overwritten. Before each row is written back,
/// the row must still hold what the step left in it. A step is undone or redone as one group; a
/// failure leaves the table as stored and the step where it was. The history is cleared when
/// the dataset reads its rows again or another dataset is followed. GUI thread only.
class EditHistory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditHistory)
public:
    explicit EditHistory(QObject *parent = nullptr);

    /// Records the changes of `dataset` from now on (null stops); the history starts empty.
    void follow(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    int undoCount() const { return int(m_undo.size()); }

    /// Undoes the last step. Throws ToolkitError (Conflict when a row no longer holds what the
    /// step wrote, or what the storage refused); nothing is changed then.
    void undo();
    /// Makes the last undone step again. Throws as undo.
    void redo();
    void clear();

Q_SIGNALS:
    /// What can be undone or redone changed.
    void changed();

private:
    using Step = QList<StoredChange>;

    void record(const StoredChange &change);
    void groupEnded(bool kept);
    /// Writes `step` back (`backwards`) or again, as one group.
    void replay(const Step &step, bool backwards);
    void revert(const StoredChange &change);
    void reapply(const StoredChange &change);
    void expect(qsizetype index, const QList<int> &fields, const QList<QVariant> &values) const;

    QPointer<Dataset> m_dataset;
    QList<Step> m_undo;
    QList<Step> m_redo;
    Step m_pending;
    bool m_replaying = false;
};
