// The plain loops of search/select_scan.h inlined into functions with the
// AVX2 target attribute, where the compiler turns them into 256-bit vector
// instructions. Empty where the build has no x86-64 kernels.
#include "search/select_avx2.h"

#if SORRELGRANGE_X86_KERNELS
#include "search/select_scan.h"

namespace search::avx2 {

[[gnu::target("avx2")]] int64_t top_number(const core::MoveEntry* list, int i, int end, int64_t floor) {
    return search::top_number(list, i, end, floor);
}

[[gnu::target("avx2")]] int32_t top_key(const int32_t* keys, int i, int end) { return search::top_key(keys, i, end); }

}  // namespace search::avx2
#endif
