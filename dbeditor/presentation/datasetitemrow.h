// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/itemrow.h"

#include <QList>

class Dataset;

/// The current row of an item table's dataset, for the item description.
class DatasetItemRow final : public ItemRow
{
public:
    /// Reads the current row of `active`. The group fields are looked for in `active` and in
    /// `others` (the item tables of the other sources the editor holds open); null entries are
    /// skipped. The datasets must outlive this object.
    explicit DatasetItemRow(const Dataset &active, QList<const Dataset *> others = {});

    QString text(const QString &name) const override;
    bool holdsGroupField(const QString &name) const override;

private:
    const Dataset &m_active;
    QList<const Dataset *> m_others;
};
