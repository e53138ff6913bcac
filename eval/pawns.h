// The pawn-structure term, and the per-file pawn tables it was first read
// from.
//
// The evaluation takes the term from the pawn squares (pawn_shape_score,
// pawn_structure_term). The per-file tables serve the console's "pawneval"
// and the tests alone, as the plain statement of the same term: files are
// stored at index file + 1; indices 0 and 9 are imaginary files beside a
// and h that never hold a pawn. pawn_file_rank holds the relative rank of
// the colour's pawn on the highest-numbered square of the file (White's
// most advanced, Black's rearmost), NO_PAWN_RANK on pawnless files.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"
#include "eval/pawn_shape.h"
#include "eval/pawns_popcnt.h"
#include "util/cpu.h"

namespace eval {

// The marker of a file without the colour's pawns: the int whose four
// bytes are 0xFE (the tables were filled bytewise), far below every rank.
constexpr int NO_PAWN_RANK = int32_t(uint32_t(0xFE) * 0x01010101u);
static_assert(NO_PAWN_RANK == -16843010);

extern std::array<int, 2> pawn_count;
extern std::array<std::array<int, 10>, 2> pawn_file_count;
extern std::array<std::array<int, 10>, 2> pawn_file_rank;

// The tables of the board's pawns.
void scan_pawns();
// The two halves of scan_pawns, for any formation: empty tables, then one
// call per pawn in ascending square order (per colour).
void clear_pawn_tables();
inline void note_pawn(int square, int color) {
    const int i = core::file_of(square) + 1;
    ++pawn_count[color];
    ++pawn_file_count[color][i];
    // Ascending squares: the pawn on the highest square of the file stays.
    // Its rank counted from the colour's own side.
    pawn_file_rank[color][i] = color == core::WHITE ? core::rank_of(square) : 7 - core::rank_of(square);
}
// The term of the colour from the tables.
int pawn_structure_score(int color);

// The same term from the pawn squares alone, as the evaluation takes it: a
// colour's own pawns decide all of it but for the bonus of each file while
// the other colour has no pawn, so that a move changes the shape of only
// the colour whose pawns it moves or takes. pawn_shape_score(own) is the
// term without that bonus, for a colour with pawns: the popcnt kernel
// while util::cpu::features.popcnt is on, otherwise the plain path
// (plain_shape_score); pawn_structure_term(own, other)
// the whole term, what pawn_structure_score answers after scan_pawns.
int plain_shape_score(uint64_t own);
inline int pawn_shape_score(uint64_t own) {
#if SORRELGRANGE_X86_KERNELS
    if (util::cpu::features.popcnt) return popcnt::shape_score(own);
#endif
    return plain_shape_score(own);
}
inline int pawn_structure_term(uint64_t own, uint64_t other, int own_shape) {
    return own == 0 ? 0 : own_shape + (other == 0 ? NO_OPPONENT_PAWNS_BONUS : 0);
}

}  // namespace eval
