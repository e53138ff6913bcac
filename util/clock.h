// Milliseconds on the steady clock, the one clock of the engine: search
// deadlines, the thinking lines and the book compiler's timing read it.
// Only differences and comparisons of its values mean anything: it counts
// from an arbitrary start and never steps back, whatever the system clock
// is set to.
#pragma once

#include <chrono>
#include <cstdint>

namespace util {

inline int64_t clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace util
