// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/pickers.h"

#include "common/ui/filedatesproxy.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace {
// Built on first use, so it does not depend on the initialisation order of other statics. It owns
// the pickers: install() destroys the previous object, and references from instance() must not be
// kept across it.
std::unique_ptr<Pickers> &installed()
{
    static std::unique_ptr<Pickers> pickers = std::make_unique<DialogPickers>();
    return pickers;
}
/// Qt's file dialog with the dates in the program's locale (a native dialog shows the system's).
QString runFileDialog(QWidget *parent, const QString &caption, const QString &start,
    const QString &filter, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // The dialog does not take ownership of a proxy model; making it the parent frees the proxy
    // when the dialog goes out of scope.
    dialog.setProxyModel(new FileDatesProxy(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives empty text for an empty list, where indexing would be out of range.
    return dialog.selectedFiles().value(0);
}
} // namespace

Pickers &Pickers::instance()
{
    return *installed();
}

void Pickers::install(std::unique_ptr<Pickers> pickers)
{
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
    // On cancel getFont still returns a font, so only the flag tells a cancel from accepting the
    // initial one.
    if (!ok)
        return std::nullopt;
    return font;
}

QString DialogPickers::pickFolder(QWidget *parent, const QString &caption, const QString &start)
{
    // No filter, since only folders are listed.
    return runFileDialog(
        parent, caption, start, {}, QFileDialog::Directory, QFileDialog::AcceptOpen);
}

QString DialogPickers::pickOpenFile(
    QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    // ExistingFile keeps the user from accepting a name that is not there.
    return runFileDialog(
        parent, caption, start, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString DialogPickers::pickSaveFile(
    QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    // AnyFile admits a name that does not exist yet; by default the save mode asks before
    // accepting an existing one.
    return runFileDialog(
        parent, caption, start, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}
