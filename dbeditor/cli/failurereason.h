// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

/// The word a script can test for at the start of a refusal on stderr: conflict, locked,
/// read-only, damaged, bad value, missing or failed.
QString failureReason(ToolkitError::Kind kind);
