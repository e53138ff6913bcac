// Built with -mavx2 on x86-64 (CMakeLists.txt): the plain loops, which the
// compiler turns into 256-bit vector instructions. Empty where the build
// has no x86-64 kernels.
#include "search/select_avx2.h"

#include "util/cpu.h"

#if SORRELGRANGE_X86_KERNELS
#include "search/select_scan.h"

namespace search::avx2 {

int64_t top_number(const core::MoveEntry* list, int i, int end, int64_t floor) {
    return search::top_number(list, i, end, floor);
}

int32_t top_key(const int32_t* keys, int i, int end) { return search::top_key(keys, i, end); }

}  // namespace search::avx2
#endif
