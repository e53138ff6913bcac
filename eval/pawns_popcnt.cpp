// Built with -mpopcnt on x86-64 (CMakeLists.txt), where the builtin is the
// one instruction. The builtin rather than util::popcount: that is an
// inline shared with the plain build, and its copy compiled here could be
// the one the linker keeps for every caller. Empty where the build has no
// x86-64 kernels.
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
