// Wall-clock time in milliseconds, the one clock of the engine: search
// deadlines, the thinking lines and the book compiler's timing read it.
#pragma once

#include <chrono>
#include <cstdint>

namespace util {

inline int64_t clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace util
