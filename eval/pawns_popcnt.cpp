// Built with -mpopcnt on x86-64 (CMakeLists.txt), where the builtin is the
// one instruction. Empty where the build has no x86-64 kernels.
#include "eval/pawns_popcnt.h"

#include "util/cpu.h"

#if SORRELGRANGE_X86_KERNELS
#include "eval/pawn_shape.h"

namespace eval::popcnt {

int shape_score(uint64_t own) {
    return eval::shape_score(own, [](uint64_t b) { return __builtin_popcountll(b); });
}

}  // namespace eval::popcnt
#endif
