// The selection's wide scans with 256-bit vectors (4 numbers or 8 keys a
// step), kernels of util/cpu.h's kind: x86-64 builds only, run only while
// util::cpu::features.avx2 is on. The same answers as the plain scans.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "util/cpu.h"

#if SORRELGRANGE_X86_KERNELS
namespace search::avx2 {

[[gnu::target("avx2")]] int64_t top_number(const core::MoveEntry* list, int i, int end, int64_t floor);
[[gnu::target("avx2")]] int32_t top_key(const int32_t* keys, int i, int end);

}  // namespace search::avx2
#endif
