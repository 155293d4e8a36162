// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The system's own text for its error codes: "No space left on device" where a full disk is
/// the cause, in the system's language.
namespace SystemError {

/// The text of an errno value (Windows: of a GetLastError value).
QString text(int code);

/// The text of the calling thread's last error (errno; Windows: GetLastError()).
QString last();

} // namespace SystemError
