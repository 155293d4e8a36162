// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/pickers.h"

#include <QString>

/// Which filter the user chose in the last save dialog. The editor's "另存为" appends that
/// filter's extension; the installed `Pickers` offers it when it also implements this.
class SelectedFilterSource
{
public:
    virtual ~SelectedFilterSource() = default;
    /// The filter of the last save dialog, or empty text.
    virtual QString lastSelectedFilter() const = 0;
};

/// The platform's dialogs, remembering the filter chosen in a save dialog.
class SwapwrightPickers final : public Pickers, public SelectedFilterSource
{
public:
    QColor pickColour(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> pickFont(QWidget *parent, const QFont &initial) override;
    QString pickFolder(QWidget *parent, const QString &caption, const QString &start) override;
    QString pickOpenFile(QWidget *parent, const QString &caption, const QString &start,
        const QString &filter) override;
    QString pickSaveFile(QWidget *parent, const QString &caption, const QString &start,
        const QString &filter) override;
    QString lastSelectedFilter() const override { return m_selectedFilter; }

private:
    DialogPickers m_dialogs;
    QString m_selectedFilter;
};
