// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// File names built from table content (a field name, a monster's name) must stay one plain
/// file in the chosen folder, on every platform the data may travel to: no path, no parent step,
/// nothing Windows refuses in a name, and no name Windows opens as a device.
namespace SafeFileName {

/// Why `name` cannot be used as a file name, or nothing when it can: a path separator, "..",
/// a control character, one of < > : " | ? *, or a Windows device name (`windowsDevice`).
std::optional<QString> problem(const QString &name);

/// The Windows device that `name` stands for, upper case ("CON", "COM1"), or nothing: CON, PRN,
/// AUX, NUL, COM1 to COM9 and LPT1 to LPT9 in any letter case, with or without an extension,
/// and with blanks or dots after them ("nul.txt", "Com1 .log", "CON."), as Windows reads them.
std::optional<QString> windowsDevice(const QString &name);

} // namespace SafeFileName
