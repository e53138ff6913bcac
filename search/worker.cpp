#include "search/worker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "search/search.h"

namespace search {

namespace {

// One thread, started with the first search and kept for every later one.
// A thread per search would pay a thread's start each time, and a process
// that runs millions of short searches (a fuzzer's) would grow with what each
// dead thread leaves in the runtime's books.
struct WorkerThread {
    std::mutex mutex;
    std::condition_variable changed;  // a job was handed over, or one was done
    WorkerJob job{};
    bool has_job = false;  // from start_worker until the job's finished() returned
    // The result is kept back until stop_worker or release_worker. Waited for
    // on the same mutex and condition as the job, not as an atomic's wait:
    // MinGW's C++ library (GCC 12) can miss the notify of an atomic that
    // changes just as the worker begins to wait, and a stop sent the moment
    // a search of a mated position ran out of depths then hung the engine.
    bool holding = false;
};
// Never destroyed: at exit the thread still waits on it.
WorkerThread* worker = nullptr;
bool started = false;  // a job was started and not joined yet (the caller's side)
std::atomic<bool> searching{false};

void serve() {
    std::unique_lock<std::mutex> lock(worker->mutex);
    for (;;) {
        worker->changed.wait(lock, [] { return worker->has_job; });
        const WorkerJob job = worker->job;
        lock.unlock();
        choose_computer_move(*job.output, job.limits);
        lock.lock();
        worker->changed.wait(lock, [] { return !worker->holding; });
        lock.unlock();
        if (job.finished != nullptr) job.finished();
        searching.store(false);
        lock.lock();
        worker->has_job = false;
        worker->changed.notify_all();
    }
}

}  // namespace

bool start_worker(const WorkerJob& job) {
    if (started) return false;
    if (worker == nullptr) {
        worker = new WorkerThread;
        try {
            std::thread(serve).detach();
        } catch (const std::system_error&) {
            delete worker;
            worker = nullptr;
            return false;
        }
    }
    stop_requested.store(false);
    searching.store(true);
    {
        const std::lock_guard<std::mutex> lock(worker->mutex);
        worker->job = job;
        worker->has_job = true;
        worker->holding = job.hold_until_stop || job.limits.ponder;
    }
    worker->changed.notify_all();
    started = true;
    return true;
}

void stop_worker() {
    stop_requested.store(true);
    release_worker();
}

void release_worker() {
    if (worker == nullptr) return;
    {
        const std::lock_guard<std::mutex> lock(worker->mutex);
        worker->holding = false;
    }
    worker->changed.notify_all();
}

void join_worker() {
    if (started) {
        std::unique_lock<std::mutex> lock(worker->mutex);
        worker->changed.wait(lock, [] { return !worker->has_job; });
        started = false;
    }
    // No search runs now: a stop asked for it must not cut short the next
    // search that runs without the worker (xboard's own moves, say).
    stop_requested.store(false);
}

bool worker_searching() { return searching.load(); }

bool (*line_during_search)() = nullptr;

}  // namespace search
