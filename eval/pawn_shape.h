// The pawn-shape term from a colour's pawn squares (pawn_shape_score), as
// one rule over any population count: built into the plain code and into
// the popcnt kernel (pawns_popcnt.cpp), which each compile their own copy
// (internal linkage) for their own instruction set.
#pragma once

#include <cstdint>

#include "core/rules.h"

namespace eval {

// Per file of a colour: each pawn after the first costs EXTRA_PAWN_PENALTY,
// a file with pawns and none beside it ISOLATED_FILE_PENALTY; each file
// earns NO_OPPONENT_PAWNS_FILE_BONUS while the other colour has no pawn, and
// NEIGHBOUR_BONUS when its marker lies within a rank of its left
// neighbour's. A colour without pawns has no term.
constexpr int EXTRA_PAWN_PENALTY = 50;
constexpr int ISOLATED_FILE_PENALTY = 30;
constexpr int NO_OPPONENT_PAWNS_FILE_BONUS = 50;
constexpr int NEIGHBOUR_BONUS = 10;

constexpr int NO_OPPONENT_PAWNS_BONUS = 8 * NO_OPPONENT_PAWNS_FILE_BONUS;

// Sets of files: bit f for file f.
constexpr unsigned ALL_FILES = (1u << 8) - 1;

// The files that hold a square of the set.
static inline unsigned files_of(uint64_t squares) {
    squares |= squares >> 32;
    squares |= squares >> 16;
    squares |= squares >> 8;
    return unsigned(squares) & ALL_FILES;
}

// The term with `count` counting the squares of a set.
template <typename Count>
static inline int shape_score(uint64_t own, Count count) {
    const unsigned files = files_of(own), empty = ~files & ALL_FILES;
    // Per file with pawns: nothing for its first pawn, a penalty for each
    // other, and another with no pawn beside it.
    const unsigned isolated = files & ~(files << 1 | files >> 1);
    int score = EXTRA_PAWN_PENALTY * count(files) - EXTRA_PAWN_PENALTY * count(own) -
                ISOLATED_FILE_PENALTY * count(isolated);
    // A bonus for each file whose left neighbour (the one of file a
    // imaginary, never with a pawn) has no pawn when it has none either ...
    score += NEIGHBOUR_BONUS * count(empty & (empty << 1 | 1));
    // ... or whose highest pawn stands within a rank of its left
    // neighbour's highest pawn. `top` holds each file's highest pawn (no
    // pawn of the file above it), and `left` the left neighbour's moved
    // onto the file.
    uint64_t below = own >> 8;
    below |= below >> 8;
    below |= below >> 16;
    below |= below >> 32;
    const uint64_t top = own & ~below;
    const uint64_t left = (top & ~core::FILE_H) << 1;
    score += NEIGHBOUR_BONUS * count(top & (left | left << 8 | left >> 8));
    return score;
}

}  // namespace eval
