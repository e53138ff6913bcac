// The search worker: one search at a time on a thread of its own, so that a
// protocol loop goes on reading its input (stop, isready, quit) while the
// engine thinks. The thread is started with the first search and runs every
// later one. The UCI handler and xboard's analysis mode share it.
//
// From start_worker until join_worker returns, the worker alone touches the
// position, the table and every global of the search; the thread that
// started it only asks it to stop and waits for it. The search reports
// through its SearchOutput on the worker's thread.
#pragma once

#include "search/driver.h"

namespace search {

struct WorkerJob {
    const SearchOutput* output;  // lives until the worker has been joined
    SearchLimits limits;
    // Runs on the worker after the search, once any hold is over (a protocol
    // prints its final word here); may be null.
    void (*finished)() = nullptr;
    // Keep the result back until stop_worker or release_worker: a search
    // without limits must not answer before it is told to, even when it has
    // run out of depths. A pondering search (limits.ponder) is held as well.
    bool hold_until_stop = false;
};

// Starts choose_computer_move(*job.output, job.limits) on the worker thread. A search
// already started must have been joined first; false (nothing started) if
// not, or when no thread can be had.
bool start_worker(const WorkerJob& job);
// Asks the search to end at once (stop_requested) and releases a hold.
void stop_worker();
// Releases a hold and lets the search run on to its own limits (UCI's
// "ponderhit").
void release_worker();
// Waits until the worker has finished (finished() included), then clears
// stop_requested, so that a search run without the worker afterwards is not
// stopped. Only waits for nothing when no search was started.
void join_worker();
// True from start_worker until the worker's finished() has returned.
bool worker_searching();

// A build without threads (search/worker_slices.cpp) runs the search on the
// thread that reads the input, once it would wait for input, and between
// slices of the search calls this for each line that has come in, set by
// the protocol: it reads one line and answers it as its loop does while a
// search runs, or asks the search to stop and keeps the line for its loop
// (false, also at the end of input). Null: a line stops the search. Unused
// with threads.
extern bool (*line_during_search)();

}  // namespace search
