/*
 * Scores pawn formation two ways: from per-file tables that scan_pawns fills from the board, or by
 * bit counts over a pawn set. The tables are shared globals, so pawn_structure_score answers for
 * the last scan.
 */
#include "eval/pawns.h"

#include <cstdint>
#include <cstdlib>

#include "core/position.h"
#include "eval/pawn_shape.h"
#include "util/bits.h"

namespace eval {

std::array<int, 2> pawn_count;
std::array<std::array<int, 10>, 2> pawn_file_count;
std::array<std::array<int, 10>, 2> pawn_file_rank;

void clear_pawn_tables() {
    pawn_count = {0, 0};
    for (int c = 0; c < 2; ++c) {
        pawn_file_count[c].fill(0);
        pawn_file_rank[c].fill(NO_PAWN_RANK);
    }
}

void scan_pawns() {
    using namespace core;
    clear_pawn_tables();
    for (int s = 0; s < 64; ++s)
        if (board[s].kind == PAWN) note_pawn(s, board[s].color);
}

int pawn_structure_score(int c) {
    if (pawn_count[c] == 0) return 0;
    const bool opponent_has_pawns = pawn_count[core::other(c)] > 0;
    const auto& count = pawn_file_count[c];
    const auto& rank = pawn_file_rank[c];
    int score = 0;
    // Two adjacent pawnless files hold equal markers and earn the neighbour bonus too: a lone
    // white pawn on a2 facing black pawns scores -30 + 6 * 10 = 30.
    for (int i = 1; i <= 8; ++i) {
        const int n = count[i];
        if (n >= 1) {
            score -= EXTRA_PAWN_PENALTY * (n - 1);
            if (count[i - 1] == 0 && count[i + 1] == 0) score -= ISOLATED_FILE_PENALTY;
        }
        if (!opponent_has_pawns) score += NO_OPPONENT_PAWNS_FILE_BONUS;
        // Neighbour pairs (0,a) .. (g,h); h is never compared with file 9.
        if (std::abs(rank[i - 1] - rank[i]) <= 1) score += NEIGHBOUR_BONUS;
    }
    return score;
}

// An empty set gives 80 here, not 0; pawn_structure_term drops it.
int plain_shape_score(uint64_t own) {
    return shape_score(own, [](uint64_t b) { return util::popcount(b); });
}

}  // namespace eval
