/*
 * Saves and restores the whole position, and judges a board that was set up by hand: whether it
 * can be played and which castle rights its pieces allow. The judging functions only read the
 * global position.
 */
#include "core/setup.h"

#include "core/attacks.h"
#include "core/position.h"

namespace core {

// The values follow the member order of SavedPosition, so reordering one side without the other
// would mix up the int fields.
SavedPosition save_position() {
    return {board,       side_to_move, opponent, castle_rights, ep_square,
            fifty_clock, hash_key,     game_ply, history_floor, search_ply};
}

void restore_position(const SavedPosition& saved) {
    // Rebuilds the square sets, counts, board_key and weight sums, which the copy does not hold;
    // hash_key is copied back below.
    put_board(saved.board);
    side_to_move = saved.side_to_move;
    opponent = saved.opponent;
    castle_rights = saved.castle_rights;
    ep_square = saved.ep_square;
    fifty_clock = saved.fifty_clock;
    hash_key = saved.hash_key;
    game_ply = saved.game_ply;
    history_floor = saved.history_floor;
    search_ply = saved.search_ply;
}

Unplayable unplayable_reason() {
    int kings[2] = {0, 0};
    bool pawn_on_end_rank = false;
    for (int sq = 0; sq < 64; ++sq) {
        const BoardCell cell = board[sq];
        // Only two counters exist, so this relies on a king never having NO_COLOR.
        if (cell.kind == KING) ++kings[cell.color];
        if (cell.kind == PAWN && (rank_of(sq) == 0 || rank_of(sq) == 7)) pawn_on_end_rank = true;
    }
    // Tested first, so the check test at the end runs with exactly one king on each side.
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return Unplayable::KING_COUNT;
    if (pawn_on_end_rank) return Unplayable::PAWN_ON_END_RANK;
    // The side to move could take the king.
    return side_in_check(opponent) ? Unplayable::OPPONENT_IN_CHECK : Unplayable::NONE;
}

bool position_is_playable() { return unplayable_reason() == Unplayable::NONE; }

int castle_rights_from_placement() {
    struct Castle {
        int king_sq, rook_sq, color, right;
    };
    constexpr Castle castles[] = {
        {4, 7, WHITE, CASTLE_WK},
        {4, 0, WHITE, CASTLE_WQ},
        {60, 63, BLACK, CASTLE_BK},
        {60, 56, BLACK, CASTLE_BQ},
    };
    // With the white king on 4, a white rook on 7 only, and Black's king and both rooks at home,
    // the result is 1 + 4 + 8 = 13.
    int rights = 0;
    for (const Castle& c : castles) {
        const BoardCell king = board[c.king_sq], rook = board[c.rook_sq];
        if (king.kind == KING && king.color == c.color && rook.kind == ROOK && rook.color == c.color) rights |= c.right;
    }
    return rights;
}

}  // namespace core
