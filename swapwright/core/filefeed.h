// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/filewalk.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

/// A `FileWalk` run ahead on a thread of its own, so that listing folders overlaps reading
/// files: the worker takes the files in walk order while the walk goes on, and learns the count
/// once the walk is over.
///
/// Thread rules: `start`, `next`, `stop` and the destructor are called from one thread (the
/// worker's); the walk thread only fills the queue.
class FileFeed final
{
public:
    /// One file of the walk.
    struct Entry
    {
        NativePath folder; ///< with its trailing separator
        NativePath name;
    };

    /// `stopWalk` is asked between entries too (the user's stop reaches a long walk at once).
    FileFeed(FileWalk walk, NativePath root, FileWalk::StopCheck stopWalk = {});
    ~FileFeed();
    FileFeed(const FileFeed &) = delete;
    FileFeed &operator=(const FileFeed &) = delete;

    /// Starts the walk.
    void start();
    /// The next file, waiting for the walk if need be; nothing once the walk is over and every
    /// file was taken.
    std::optional<Entry> next();
    /// Whether `next()` would return at once.
    bool hasReady() const;
    /// The number of files the walk found, once it is over.
    std::optional<qsizetype> total() const;
    /// Ends the walk early (files already queued are dropped).
    void stop();

private:
    void walk();
    void walkAll();

    FileWalk m_walk;
    NativePath m_root;
    FileWalk::StopCheck m_stopWalk;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Entry> m_queue;
    qsizetype m_found = 0;
    bool m_done = false;
    bool m_stopped = false;
};
