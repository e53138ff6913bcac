// Per-file pawn tables and the pawn-structure term.
//
// Files are stored at index file + 1; indices 0 and 9 are imaginary files
// beside a and h that never hold a pawn. pawn_file_rank holds the relative
// rank of the colour's pawn on the highest-numbered square of the file
// (White's most advanced, Black's rearmost), NO_PAWN_RANK on pawnless files.
#pragma once

#include <array>
#include <cstdint>

namespace eval {

constexpr int NO_PAWN_RANK = -16843010;  // the int whose four bytes are 0xFE

extern std::array<int, 2> pawn_count;
extern std::array<std::array<int, 10>, 2> pawn_file_count;
extern std::array<std::array<int, 10>, 2> pawn_file_rank;

void scan_pawns();
// The two halves of scan_pawns: empty tables, then one call per pawn in
// ascending square order (per colour). The evaluation fills the tables only
// for a pawn formation it has not scored recently.
void clear_pawn_tables();
inline void note_pawn(int square, int color) {
    const int i = square % 8 + 1;
    ++pawn_count[color];
    ++pawn_file_count[color][i];
    // Ascending squares: the pawn on the highest square of the file stays.
    pawn_file_rank[color][i] = color == 0 ? square / 8 : 7 - square / 8;
}
int pawn_structure_score(int color);

// The same term from the pawn squares alone, as the evaluation takes it: a
// colour's own pawns decide all of it but for 50 a file while the other
// colour has no pawn, so that a move changes the shape of only the colour
// whose pawns it moves or takes. pawn_shape_score(own) is the term without
// that bonus, for a colour with pawns; pawn_structure_term(own, other) the
// whole term, what pawn_structure_score answers after scan_pawns.
int pawn_shape_score(uint64_t own);
constexpr int NO_OPPONENT_PAWNS_BONUS = 8 * 50;
inline int pawn_structure_term(uint64_t own, uint64_t other, int own_shape) {
    return own == 0 ? 0 : own_shape + (other == 0 ? NO_OPPONENT_PAWNS_BONUS : 0);
}

}  // namespace eval
