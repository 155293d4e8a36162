// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace {
// Holds the one shared Pickers object and implements the default version with Qt's static dialog
// functions. The holder is built with DialogPickers on first use, so instance works without a
// prior install, and install swaps the object inside it without ever leaving it null.
std::unique_ptr<Pickers> &installed()
{
    static std::unique_ptr<Pickers> pickers = std::make_unique<DialogPickers>();
    return pickers;
}
} // namespace

Pickers &Pickers::instance()
{
    return *installed();
}

void Pickers::install(std::unique_ptr<Pickers> pickers)
{
    // The assignment destroys the previous object, so references obtained earlier from instance
    // must not be used afterwards.
    installed() = pickers ? std::move(pickers) : std::make_unique<DialogPickers>();
}

QColor DialogPickers::pickColour(QWidget *parent, const QColor &initial)
{
    return QColorDialog::getColor(initial, parent);
}

std::optional<QFont> DialogPickers::pickFont(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    // getFont returns a font even after a cancel, so only this flag tells the two cases apart.
    if (!ok)
        return std::nullopt;
    return font;
}

QString DialogPickers::pickFolder(QWidget *parent, const QString &caption, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString DialogPickers::pickOpenFile(QWidget *parent, const QString &caption, const QString &start,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString DialogPickers::pickSaveFile(QWidget *parent, const QString &caption, const QString &start,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}
