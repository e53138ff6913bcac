#include "util/cpu.h"

namespace util::cpu {

Features detect() {
    Features found;
#if SORRELGRANGE_X86_KERNELS
    // The compiler's runtime reads cpuid (and, for AVX2, whether the system
    // saves the vector registers).
    __builtin_cpu_init();
    found.avx2 = __builtin_cpu_supports("avx2") != 0;
    found.popcnt = __builtin_cpu_supports("popcnt") != 0;
#endif
    return found;
}

// Both are set before main, by this file alone: nothing else reads them
// from a static initialiser.
const Features available = detect();
Features features = available;

}  // namespace util::cpu
