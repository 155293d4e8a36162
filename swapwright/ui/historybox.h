// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

/// An editable drop-down box with a history: the typed text plus up to eight earlier entries.
class HistoryBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryBox)
public:
    /// A box whose history lives in `section` of the history file.
    explicit HistoryBox(const QString &section, QWidget *parent = nullptr);

    /// The history file section.
    const QString &section() const { return m_section; }
    /// The typed text.
    QString typed() const { return currentText(); }
    /// The list entries, first to last.
    QStringList entries() const;
    /// Replaces the list; the typed text stays as it is.
    void setEntries(const QStringList &entries);

private:
    QString m_section;
};
