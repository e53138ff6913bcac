// pawn_shape_score with the processor's population count instruction (a
// kernel of util/cpu.h's kind): x86-64 builds only, run only while
// util::cpu::features.popcnt is on. The same answers as the plain path.
#pragma once

#include <cstdint>

#include "util/cpu.h"

#if SORRELGRANGE_X86_KERNELS
namespace eval::popcnt {

[[gnu::target("popcnt")]] int shape_score(uint64_t own);

}  // namespace eval::popcnt
#endif
