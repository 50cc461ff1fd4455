/*
 * Keeps a process-wide list of temporary paths and removes them when a stop signal arrives.
 * TemporaryPath objects add and erase entries, while a detached thread waits for the signals and
 * passes the one it gets to endRunBySignal. One mutex guards the list, and whoever ends the run
 * keeps it for good, so a thread that then creates or forgets a path waits until the process is
 * gone.
 */
#include "platform/interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/file_system.h"

namespace gambix::platform {

namespace {

// Ids are counted up before use, so the first is 1 and 0 is free to mean an object with nothing
// registered.
struct Registry {
    std::mutex lock;
    std::map<unsigned long, std::string> paths;
    unsigned long lastId = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGPIPE);
    return set;
}

// lstat looks at the name itself, so a link whose target is gone still counts as present.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void* waitForStop(void*) {
    const sigset_t set = stopSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    endRunBySignal(signal);
}

}  // namespace

void endRunBySignal(int signal) {
    // The registry stays held to the end, so nothing new is registered.
    Registry& r = registry();
    r.lock.lock();
    for (const auto& [id, path] : r.paths) {
        // The 100 rounds are a bound: work that keeps adding files, or a path that cannot be
        // removed, does not hold up the end forever.
        for (int round = 0; round < 100 && exists(path); ++round) removeTree(path);
    }
    // The default action, for this signal only, delivered to this thread,
    // which alone has it unblocked (a SIGPIPE that a failed write left
    // pending for it comes first).
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    // Reached only if raise did not end the process; SIGTERM (15) then gives status 143.
    _exit(128 + signal);
}

void installInterruptCleanup() {
    registry();
    const sigset_t set = stopSignals();
    // Blocked before the thread is made, which inherits the mask: sigwait needs its signals
    // blocked.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, waitForStop, nullptr) != 0) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    pthread_detach(thread);
}

void removeTemporaryPathsNow() {
    Registry& r = registry();
    std::unique_lock<std::mutex> held(r.lock, std::try_to_lock);
    if (!held.owns_lock()) return;
    for (const auto& [id, path] : r.paths) removeTree(path);
}

TemporaryPath TemporaryPath::create(std::string path, const std::function<bool()>& make) {
    Registry& r = registry();
    std::lock_guard<std::mutex> held(r.lock);
    TemporaryPath result;
    // make runs with the lock held, so it must not create or forget a TemporaryPath itself.
    if (!make()) return result;
    result.id_ = ++r.lastId;
    r.paths.emplace(result.id_, path);
    result.path_ = std::move(path);
    return result;
}

void TemporaryPath::forget() {
    if (id_ == 0) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> held(r.lock);
    r.paths.erase(id_);
    id_ = 0;
}

TemporaryPath::~TemporaryPath() { forget(); }

// The id moves along and the source gets 0, so one object alone erases the entry.
TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept
    : path_(std::move(other.path_)), id_(std::exchange(other.id_, 0)) {}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
    if (this != &other) {
        forget();
        path_ = std::move(other.path_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

}  // namespace gambix::platform
