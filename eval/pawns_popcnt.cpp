// The pawn-shape term built for the population count instruction: the
// shared rule (eval/pawn_shape.h) inlined into a function with the target
// attribute, so that its counts become the one instruction. Empty where the
// build has no x86-64 kernels.
#include "eval/pawns_popcnt.h"

#if SORRELGRANGE_X86_KERNELS
#include "eval/pawn_shape.h"
#include "util/bits.h"

namespace eval::popcnt {

[[gnu::target("popcnt")]] int shape_score(uint64_t own) {
    return eval::shape_score(own, [](uint64_t b) { return util::popcount(b); });
}

}  // namespace eval::popcnt
#endif
