#include "util/cpu.h"

#include <string>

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

std::string kernels_line() {
    std::string line = "Kernels:";
    bool any = false;
#if SORRELGRANGE_X86_KERNELS
    for (const Kernel& k : KERNELS) {
        if (!(features.*k.flag)) continue;
        line += any ? ", " : " ";
        line += std::string(k.name) + " (" + k.instruction_set + ")";
        any = true;
    }
#endif
    return any ? line : line + " none (plain code on every path)";
}

}  // namespace util::cpu
