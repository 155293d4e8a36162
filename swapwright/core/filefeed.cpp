// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filefeed.h"

FileFeed::FileFeed(FileWalk walk, NativePath root, FileWalk::StopCheck stopWalk)
    : m_walk(std::move(walk))
    , m_root(std::move(root))
    , m_stopWalk(std::move(stopWalk))
{
}

FileFeed::~FileFeed()
{
    stop();
}

void FileFeed::start()
{
    m_thread = std::thread([this] { walk(); });
}

void FileFeed::walk()
{
    // Nothing may escape the thread; a walk cut short by an error ends like a stopped one.
    bool cut = false;
    try {
        walkAll();
        cut = m_stopWalk && m_stopWalk();
    } catch (...) {
        cut = true;
    }
    std::lock_guard lock(m_mutex);
    m_stopped = m_stopped || cut;
    m_done = true;
    m_ready.notify_one();
}

void FileFeed::walkAll()
{
    m_walk.run(
        m_root, nullptr,
        [this](const NativePath &folder, const NativePath &name) {
            std::lock_guard lock(m_mutex);
            const bool wasEmpty = m_queue.empty();
            m_queue.push_back({folder, name});
            ++m_found;
            if (wasEmpty)
                m_ready.notify_one();
        },
        [this] {
            if (m_stopWalk && m_stopWalk())
                return true;
            std::lock_guard lock(m_mutex);
            return m_stopped;
        });
}

std::optional<FileFeed::Entry> FileFeed::next()
{
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_queue.empty() || m_done; });
    if (m_queue.empty())
        return std::nullopt;
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    return entry;
}

bool FileFeed::hasReady() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_done;
}

std::optional<qsizetype> FileFeed::total() const
{
    std::lock_guard lock(m_mutex);
    return m_done && !m_stopped ? std::optional<qsizetype>(m_found) : std::nullopt;
}

void FileFeed::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_queue.clear();
    }
    if (m_thread.joinable())
        m_thread.join();
}
