// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/historybox.h"

HistoryBox::HistoryBox(const QString &section, QWidget *parent)
    : QComboBox(parent)
    , m_section(section)
{
    setObjectName(section + QLatin1String("Box"));
    setEditable(true);
    // The list changes only through the history rules, never by pressing Enter.
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QStringList HistoryBox::entries() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void HistoryBox::setEntries(const QStringList &entries)
{
    const QString text = typed();
    clear();
    addItems(entries);
    setCurrentIndex(-1);
    setEditText(text);
}
