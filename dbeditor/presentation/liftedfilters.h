// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Dataset;

/// A dataset's table filter, its switch and the grid's search, taken off so that a walk sees
/// every row, and put back exactly as they were.
class LiftedFilters final
{
public:
    /// Remembers the filters of `dataset` and lifts them.
    explicit LiftedFilters(Dataset &dataset);
    /// Puts them back, unless `restore` already did.
    ~LiftedFilters();
    Q_DISABLE_COPY_MOVE(LiftedFilters)

    /// Puts the remembered filter text, switch and search back.
    void restore();

private:
    Dataset &m_dataset;
    QString m_filter;
    bool m_filtered = false;
    QString m_search;
    bool m_restored = false;
};
