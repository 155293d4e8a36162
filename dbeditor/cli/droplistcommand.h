// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `droplist --dir DIR --monster NAME [--save FILE | --create]`: a monster's drop list below the
/// server root of DIR. Prints it, replaces it with the UTF-8 text of FILE (written as GBK with
/// CR LF line ends), or creates it empty.
namespace DropListCommand {

/// Runs the command. Returns 0 when done; 1 with the reason on `err` when the name cannot be a
/// file name, the folder or the list is missing, the list exists already (--create), FILE is not
/// UTF-8 or holds a character without a GBK form, or a file cannot be read or written; 2 for
/// wrong options.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[] = u"--dir DIR --monster NAME [--save FILE | --create]";

} // namespace DropListCommand
