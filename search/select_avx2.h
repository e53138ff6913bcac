// The selection's wide scans with 256-bit vectors (4 numbers or 8 keys a
// step): built with AVX2 on x86-64 only, run only while
// util::cpu::features.avx2 is on. The same answers as the plain scans.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace search::avx2 {

int64_t top_number(const core::MoveEntry* list, int i, int end, int64_t floor);
int32_t top_key(const int32_t* keys, int i, int end);

}  // namespace search::avx2
