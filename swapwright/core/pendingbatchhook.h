// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <functional>

/// For tests: lets them make the syncs and renames of every PendingBatch fail as those of a
/// failing disk would, or end the process in the middle of a batch. Product code never includes
/// this.
namespace PendingBatchHook {

/// The steps of a batch, in their order.
enum class Step {
    SyncFileSystem, ///< the one sync of a file system (Linux); `path` is a file it is asked through
    SyncFile, ///< a file's own sync, where the file system's failed; `path` is its target
    Rename, ///< a backup or file put in place; `path` is its target
    SyncFolder, ///< a folder's sync after the renames into it (POSIX); `path` is the folder
};

/// Asked before each step: 0 lets it happen; an errno value (on Windows an error code) makes it
/// fail with that error instead.
using Check = std::function<int(Step step, const NativePath &path)>;

/// Installs `check` for every batch of the process; an empty function takes it away. Only while
/// no batch runs on another thread.
void install(Check check);

} // namespace PendingBatchHook
