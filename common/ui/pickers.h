// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

/// The platform's choosers for colours, fonts, files and folders. Windows ask through the
/// installed instance, so tests answer without a modal dialog.
class Pickers
{
public:
    virtual ~Pickers() = default;

    /// A colour, or an invalid colour when the user cancelled.
    virtual QColor pickColour(QWidget *parent, const QColor &initial) = 0;
    /// A font, or nothing when the user cancelled.
    virtual std::optional<QFont> pickFont(QWidget *parent, const QFont &initial) = 0;
    /// A folder, or empty text when the user cancelled.
    virtual QString pickFolder(QWidget *parent, const QString &caption, const QString &start) = 0;
    virtual QString pickOpenFile(
        QWidget *parent, const QString &caption, const QString &start, const QString &filter)
        = 0;
    virtual QString pickSaveFile(
        QWidget *parent, const QString &caption, const QString &start, const QString &filter)
        = 0;

    /// The installed pickers (the real dialogs unless a test installed others).
    static Pickers &instance();
    /// Installs `pickers` for the rest of the run; nullptr restores the real dialogs.
    static void install(std::unique_ptr<Pickers> pickers);
};

/// The real dialogs.
class DialogPickers final : public Pickers
{
public:
    QColor pickColour(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> pickFont(QWidget *parent, const QFont &initial) override;
    QString pickFolder(QWidget *parent, const QString &caption, const QString &start) override;
    QString pickOpenFile(QWidget *parent, const QString &caption, const QString &start,
        const QString &filter) override;
    QString pickSaveFile(QWidget *parent, const QString &caption, const QString &start,
        const QString &filter) override;
};
