// The search worker of a build without threads (WebAssembly): the search
// runs on the thread that reads the input, as soon as that thread would
// wait for input (util::wait_for_input), or when it is joined. At its poll
// (every POLL_INTERVAL nodes) it lets the event loop run once a slice of
// time has passed, and hands the lines that came in to the protocol
// (line_during_search): "isready" is answered and "stop" heard during a
// search as with a thread of its own. Only when the search runs changes,
// not what it does: every count and line is the thread worker's.
#include <time.h>

#include <cstdint>

#include "search/search.h"
#include "search/worker.h"
#include "util/clock.h"
#include "util/platform.h"

namespace search {

bool (*line_during_search)() = nullptr;

namespace {

// A slice's length: stop and isready wait at most about this long.
constexpr int64_t SLICE_MS = 20;

enum class State {
    IDLE,      // nothing started, or joined
    STARTED,   // to run when the reader waits for input or joins
    RUNNING,   // searching, or holding its result
    FINISHED,  // finished() has returned; not joined yet
};

State state = State::IDLE;
bool holding = false;
// The search runs from the reader's wait (and reads its input) or from a
// join (which a thread's join would wait through without reading).
bool reading = false;
bool lines_closed = false;  // a line kept for the loop, or the end of input
WorkerJob job;
// The job's output with the poll's report wrapped: the protocol's own
// (outer_report), then the slice's give-way.
SearchOutput sliced_output;
void (*outer_report)() = nullptr;
int64_t slice_start_ms = 0;

}  // namespace

// The lines that have come in, while they may be answered now.
void answer_input();
void answer_input() {
    while (reading && !lines_closed && util::input_waiting()) {
        const bool answered = line_during_search != nullptr && line_during_search();
        if (!answered) stop_worker();
        // After a stop the next line waits for the search's end, as the
        // thread worker's reader waits in its join.
        if (!answered || stop_requested.load()) lines_closed = true;
    }
}

namespace {

void report_and_give_way() {
    if (outer_report != nullptr) outer_report();
    const int64_t now = util::clock_ms();
    if (now - slice_start_ms < SLICE_MS) return;
    util::let_events_in();
    answer_input();
    slice_start_ms = util::clock_ms();
}

void run(bool from_reader) {
    state = State::RUNNING;
    util::run_while_waiting = nullptr;
    reading = from_reader;
    lines_closed = false;
    outer_report = job.output->progress;
    sliced_output = *job.output;
    sliced_output.progress = report_and_give_way;
    slice_start_ms = util::clock_ms();
    choose_computer_move(sliced_output, job.limits);
    // A hold lasts until a line read here releases it (or, in a join, for
    // good: nothing could).
    while (holding && reading && !lines_closed) {
        util::wait_for_input();
        answer_input();
    }
    holding = false;
    if (job.finished != nullptr) job.finished();
    reading = false;
    state = State::FINISHED;
}

void run_from_reader() { run(true); }

}  // namespace

bool start_worker(const WorkerJob& started) {
    if (state != State::IDLE) return false;
    stop_requested.store(false);
    holding = started.hold_until_stop || started.limits.ponder;
    job = started;
    state = State::STARTED;
    util::run_while_waiting = run_from_reader;
    return true;
}

void stop_worker() {
    stop_requested.store(true);
    release_worker();
}

void release_worker() { holding = false; }

void join_worker() {
    // Asked from a line read during the search ("stop"): the search, below
    // on this thread's stack, ends at its next node.
    if (state == State::RUNNING) return;
    if (state == State::STARTED) run(false);
    state = State::IDLE;
    util::run_while_waiting = nullptr;
    stop_requested.store(false);
}

bool worker_searching() { return state == State::STARTED || state == State::RUNNING; }

}  // namespace search

// The search's pauses (a weakened level's wait as if thinking) let the input
// in as they go, as the thread worker's reader reads on while the search
// pauses: this build's own nanosleep, in place of the C library's (which
// would spin without giving way), for this_thread::sleep_for. It ends early
// once the search is asked to stop.
extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    const int64_t until = util::clock_ms() + int64_t(request->tv_sec) * 1000 + request->tv_nsec / 1000000;
    do {
        util::let_events_in();
        search::answer_input();
    } while (util::clock_ms() < until && !search::stop_requested.load());
    if (remaining != nullptr) *remaining = {0, 0};
    return 0;
}
