// pawn_shape_score with the processor's population count instruction:
// built with it on x86-64 only, run only while util::cpu::features.popcnt
// is on. The same answers as the plain path.
#pragma once

#include <cstdint>

namespace eval::popcnt {

int shape_score(uint64_t own);

}  // namespace eval::popcnt
