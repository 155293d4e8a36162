// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filefeed.h"

#include <chrono>
#include <exception>

namespace {

// How far ahead of the worker files are prepared: enough to keep the helper busy while the
// worker handles a few quick ones, few enough that a stop wastes little.
constexpr qsizetype lookAhead = 128;
// How long the worker waits for the walk or the helper before it looks at its reports.
constexpr std::chrono::milliseconds waitSlice(20);
// Files are taken a few at a time: handing over every single one would cost more thread
// switches than a small file costs to search.
constexpr qsizetype runLength = 8;

} // namespace

FileFeed::FileFeed(FileWalk walk, NativePath root, FileWalk::StopCheck stopWalk, Prepare prepare,
    std::optional<QList<NativePath>> files)
    : m_walk(std::move(walk))
    , m_root(std::move(root))
    , m_files(std::move(files))
    , m_stopWalk(std::move(stopWalk))
    , m_prepare(std::move(prepare))
{
}

FileFeed::~FileFeed()
{
    stop();
}

void FileFeed::start()
{
    m_thread = std::thread([this] { walk(); });
    if (m_prepare)
        m_helper = std::thread([this] { help(); });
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
    m_changed.notify_all();
}

void FileFeed::walkAll()
{
    const auto queue = [this](const NativePath &folder, const NativePath &name) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({{folder, name, {}}, State::Waiting});
        ++m_found;
        // The worker may wait for a first file, the helper for a run of them; past the
        // look-ahead nobody waits for more.
        const qsizetype size = qsizetype(m_queue.size());
        if (size == 1 || (size <= lookAhead && size % runLength == 0))
            m_changed.notify_all();
    };
    const auto stopped = [this] {
        if (m_stopWalk && m_stopWalk())
            return true;
        std::lock_guard lock(m_mutex);
        return m_stopped;
    };
    if (!m_files) {
        m_walk.run(m_root, nullptr, queue, stopped);
        return;
    }
    for (const NativePath &file : std::as_const(*m_files)) {
        if (stopped())
            return;
        queue(file.folder(), file.fileName());
    }
}

bool FileFeed::halted() const
{
    return m_halt || (m_stopWalk && m_stopWalk());
}

bool FileFeed::runWaitingAhead() const
{
    // From the far end of the reach, where the files nobody took yet lie: usually a run's worth
    // is found there at once.
    const qsizetype end = qMin<qsizetype>(lookAhead, qsizetype(m_queue.size()));
    qsizetype waiting = 0;
    for (qsizetype i = end - 1; i >= 0 && waiting < runLength; --i)
        waiting += m_queue[size_t(i)].state == State::Waiting ? 1 : 0;
    return waiting >= runLength;
}

FileFeed::Run FileFeed::claimRun()
{
    Run run;
    const qsizetype end = qMin<qsizetype>(lookAhead, qsizetype(m_queue.size()));
    // The slots before m_scanFrom are taken: the search for a waiting one starts there.
    qsizetype i = qMax<qsizetype>(0, m_scanFrom - m_taken);
    while (i < end && m_queue[size_t(i)].state != State::Waiting)
        ++i;
    for (; i < end && run.size() < runLength && m_queue[size_t(i)].state == State::Waiting; ++i) {
        m_queue[size_t(i)].state = State::Working;
        run.append(&m_queue[size_t(i)]);
    }
    m_scanFrom = m_taken + i;
    return run;
}

bool FileFeed::prepareRun(
    const Run &run, Lane &lane, const KeepGoing &keepGoing, std::unique_lock<std::mutex> &lock)
{
    // The slots stay queued while the lock is let go: the worker waits for a slot being
    // prepared, and `stop` clears the queue only after the helper ended.
    QVarLengthArray<Entry, runLength> entries;
    for (const Slot *slot : run)
        entries.append({slot->entry.folder, slot->entry.name, {}});
    lock.unlock();
    qsizetype done = 0;
    std::exception_ptr error;
    try {
        for (; done < entries.size(); ++done)
            entries[done].prepared = m_prepare(entries[done], lane, keepGoing);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (i < done) {
            run[i]->entry.prepared = std::move(entries[i].prepared);
            run[i]->state = State::Done;
        } else {
            run[i]->state = State::Waiting;
            m_scanFrom = m_taken; // left waiting: the search starts over from the front
        }
    }
    if (m_workerWaiting)
        m_changed.notify_all();
    if (error && &lane == &m_ownLane)
        std::rethrow_exception(error);
    return !error;
}

void FileFeed::help()
{
    const KeepGoing keepGoing = [this] { return !halted(); };
    std::unique_lock lock(m_mutex);
    while (!m_stopped) {
        const Run run = claimRun();
        if (run.isEmpty()) {
            // Every file in reach is taken: done once the walk is over and nothing lies beyond.
            if (m_done && qsizetype(m_queue.size()) <= lookAhead)
                return;
            m_helperWaiting = true;
            m_changed.wait(lock);
            m_helperWaiting = false;
            continue;
        }
        // A file that fails here is left to the worker, which meets the error itself.
        if (!prepareRun(run, m_helperLane, keepGoing, lock))
            return;
    }
}

void FileFeed::waitForChange(std::unique_lock<std::mutex> &lock, const KeepGoing &keepGoing)
{
    // The worker holds reports back between hand-overs; a long wait for the walk or the helper
    // lets it hand them over when they are due, not only after the wait.
    m_workerWaiting = true;
    const bool woken = m_changed.wait_for(lock, waitSlice) == std::cv_status::no_timeout;
    m_workerWaiting = false;
    if (!woken && keepGoing) {
        lock.unlock();
        keepGoing();
        lock.lock();
    }
}

std::optional<FileFeed::Entry> FileFeed::next(const KeepGoing &keepGoing)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty() && !m_done) {
            waitForChange(lock, keepGoing);
            continue;
        }
        if (m_queue.empty())
            return std::nullopt;
        Slot &front = m_queue.front();
        if (!m_prepare || front.state == State::Done) {
            Entry entry = std::move(front.entry);
            m_queue.pop_front();
            ++m_taken;
            // The helper is woken for a run's worth of files, not for each one.
            if (m_helperWaiting && (m_done || runWaitingAhead()))
                m_changed.notify_all();
            return entry;
        }
        // The front files first; while the helper prepares them, the next ones nobody took.
        const Run run = claimRun();
        if (run.isEmpty()) {
            waitForChange(lock, keepGoing);
            continue;
        }
        prepareRun(run, m_ownLane, keepGoing, lock);
    }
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
        m_halt = true;
        m_changed.notify_all();
    }
    if (m_helper.joinable())
        m_helper.join();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}
