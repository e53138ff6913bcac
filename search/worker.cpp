#include "search/worker.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "search/search.h"

namespace search {

namespace {

std::thread worker_thread;
std::atomic<bool> searching{false};
std::atomic<bool> holding{false};

void run(WorkerJob job) {
    choose_computer_move(*job.output);
    holding.wait(true);
    if (job.finished != nullptr) job.finished();
    searching.store(false);
}

}  // namespace

bool start_worker(const WorkerJob& job) {
    if (worker_thread.joinable()) return false;
    stop_requested.store(false);
    holding.store(job.hold_until_stop);
    searching.store(true);
    try {
        worker_thread = std::thread(run, job);
    } catch (const std::system_error&) {
        searching.store(false);
        holding.store(false);
        return false;
    }
    return true;
}

void stop_worker() {
    stop_requested.store(true);
    release_worker();
}

void release_worker() {
    holding.store(false);
    holding.notify_all();
}

void join_worker() {
    if (worker_thread.joinable()) worker_thread.join();
    // No search runs now: a stop asked for it must not cut short the next
    // search that runs without the worker (xboard's own moves, say).
    stop_requested.store(false);
}

bool worker_searching() { return searching.load(); }

bool (*line_during_search)() = nullptr;

}  // namespace search
