// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QVariant>

/// One change a dataset wrote to its table, in terms of file order, so that it can be undone or
/// made again. An update keeps only the fields it changed, so a walk over a big table stays small.
struct StoredChange
{
    enum class Kind { Update, Insert, Delete };

    Kind kind = Kind::Update;
    /// The row's position in file order when the change was made.
    qsizetype index = 0;
    /// Update: the fields changed. Insert and delete: empty (the whole row).
    QList<int> fields;
    /// Update: the old values of `fields`; delete: the whole row as it was.
    QList<QVariant> before;
    /// Update: the new values of `fields`; insert: the whole row as stored.
    QList<QVariant> after;
};
