// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/liftedfilters.h"

#include "data/dataset.h"

LiftedFilters::LiftedFilters(Dataset &dataset)
    : m_dataset(dataset)
    , m_filter(dataset.filter())
    , m_filtered(dataset.isFiltered())
    , m_search(dataset.searchText())
{
    m_dataset.setSearchText(QString());
    m_dataset.setFiltered(false);
}

LiftedFilters::~LiftedFilters()
{
    if (m_restored)
        return;
    try {
        restore();
    } catch (...) {
        // A filter that parsed before parses again; nothing may leave a destructor.
    }
}

void LiftedFilters::restore()
{
    m_restored = true;
    m_dataset.setFilter(m_filter);
    m_dataset.setFiltered(m_filtered);
    m_dataset.setSearchText(m_search);
}
