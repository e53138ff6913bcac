// The scans of move selection (search/select.h): the greatest of a list's
// numbers or keys. Built into the plain code and into the AVX2 kernel
// (select_avx2.cpp), which each compile their own copy (internal linkage),
// for their own instruction set.
#pragma once

#include <climits>
#include <cstdint>

#include "core/types.h"

namespace search {

// Each entry j of a list ending at `end` is read as the number
//     order_score * SELECTION_RANK + (end - j).
constexpr int64_t SELECTION_RANK = int64_t(1) << 16;

// The greatest number among entries i .. end - 1 of `list`; floor when none
// is greater.
static inline int64_t top_number(const core::MoveEntry* list, int i, int end, int64_t floor) {
    int64_t top = floor;
    for (int j = i; j < end; ++j) {
        const int64_t n = list[j].order_score * SELECTION_RANK + (end - j);
        top = n > top ? n : top;
    }
    return top;
}

// The greatest of keys i .. end - 1.
static inline int32_t top_key(const int32_t* keys, int i, int end) {
    int32_t top = INT32_MIN;
    for (int j = i; j < end; ++j) top = keys[j] > top ? keys[j] : top;
    return top;
}

}  // namespace search
