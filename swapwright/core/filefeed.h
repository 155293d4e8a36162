// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/filewalk.h"
#include "core/nativefolder.h"

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

/// A `FileWalk` run ahead on a thread of its own, so that listing folders overlaps reading
/// files: the worker takes the files in walk order while the walk goes on, and learns the count
/// once the walk is over.
///
/// With a `Prepare` step, the work on a file that needs nothing from the files before it (for a
/// find: opening and searching it) is shared between a helper thread and the worker: the helper
/// prepares files a little ahead, the worker prepares those it reaches first, and the worker
/// still takes every file in walk order, prepared.
///
/// Thread rules: `start`, `next`, `total`, `stop` and the destructor are called from one
/// thread (the worker's); the walk thread only fills the queue.
class FileFeed final
{
public:
    /// One file of the walk.
    struct Entry
    {
        NativePath folder; ///< with its trailing separator
        NativePath name;
        std::any prepared; ///< what `Prepare` made of it (empty without one)
    };

    /// What one thread keeps from one prepared file to the next.
    struct Lane
    {
        QByteArray buffer;
        NativeFolder folder;
    };

    /// Tells whether to go on (false once the run is stopped).
    using KeepGoing = std::function<bool()>;
    /// Prepares one file; called on the helper thread and on the worker's, never twice at once
    /// with the same lane.
    using Prepare
        = std::function<std::any(const Entry &entry, Lane &lane, const KeepGoing &keepGoing)>;

    /// `stopWalk` is asked between entries too (the user's stop reaches a long walk at once).
    /// With `files`, those files are handed on in their order instead of the walk's.
    FileFeed(FileWalk walk, NativePath root, FileWalk::StopCheck stopWalk = {},
        Prepare prepare = {}, std::optional<QList<NativePath>> files = std::nullopt);
    ~FileFeed();
    FileFeed(const FileFeed &) = delete;
    FileFeed &operator=(const FileFeed &) = delete;

    /// Starts the walk (and the helper).
    void start();
    /// The next file, waiting for the walk if need be; nothing once the walk is over and every
    /// file was taken. Files prepared on this thread are asked `keepGoing` between blocks, and a
    /// long wait asks it every few milliseconds (to hand over reports; a stop is seen by the
    /// walk).
    std::optional<Entry> next(const KeepGoing &keepGoing = {});
    /// The number of files the walk found, once it is over.
    std::optional<qsizetype> total() const;
    /// Ends the walk early (files already queued are dropped).
    void stop();

private:
    enum class State { Waiting, Working, Done };
    struct Slot
    {
        Entry entry;
        State state = State::Waiting;
    };

    void walk();
    void walkAll();
    using Run = QVarLengthArray<Slot *, 8>;

    void help();
    void waitForChange(std::unique_lock<std::mutex> &lock, const KeepGoing &keepGoing);
    bool halted() const;
    /// Whether a run's worth of files in reach of the look-ahead wait to be prepared.
    bool runWaitingAhead() const;
    /// Marks a few waiting files in a row as being prepared: the first waiting one in reach of
    /// the look-ahead and those after it.
    Run claimRun();
    /// Prepares the files of `run` with the lock let go; false (files left waiting) when a
    /// preparation failed on the helper's lane, which it then leaves to the worker. On the
    /// worker's lane the failure is thrown.
    bool prepareRun(
        const Run &run, Lane &lane, const KeepGoing &keepGoing, std::unique_lock<std::mutex> &lock);

    FileWalk m_walk;
    NativePath m_root;
    std::optional<QList<NativePath>> m_files;
    FileWalk::StopCheck m_stopWalk;
    Prepare m_prepare;
    std::thread m_thread;
    std::thread m_helper;
    Lane m_helperLane;
    Lane m_ownLane;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Slot> m_queue; // references stay valid while the back grows
    qsizetype m_found = 0;
    qsizetype m_taken = 0; // files the worker took: the queue's front is file number m_taken
    qsizetype m_scanFrom = 0; // the files from m_taken up to this one are not waiting
    bool m_done = false;
    bool m_stopped = false;
    bool m_helperWaiting = false;
    bool m_workerWaiting = false;
    std::atomic<bool> m_halt = false; // m_stopped, for a file being prepared
};
