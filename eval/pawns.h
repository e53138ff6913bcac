// Per-file pawn tables and the pawn-structure term.
//
// Files are stored at index file + 1; indices 0 and 9 are imaginary files
// beside a and h that never hold a pawn. pawn_file_rank holds the relative
// rank of the colour's pawn on the highest-numbered square of the file
// (White's most advanced, Black's rearmost), NO_PAWN_RANK on pawnless files.
#pragma once

#include <array>

namespace eval {

constexpr int NO_PAWN_RANK = -16843010;  // the int whose four bytes are 0xFE

extern std::array<int, 2> pawn_count;
extern std::array<std::array<int, 10>, 2> pawn_file_count;
extern std::array<std::array<int, 10>, 2> pawn_file_rank;

void scan_pawns();
int pawn_structure_score(int color);

}  // namespace eval
