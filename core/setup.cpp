/*
 * Copies the position out and back, and judges a board that was set up rather than played to. The
 * playability test names the first reason it finds, and castle rights can be derived from where
 * kings and rooks stand.
 */
#include "core/setup.h"

#include "core/attacks.h"
#include "core/position.h"
#include "core/rules.h"

namespace core {

SavedPosition save_position() {
    return {board,       side_to_move, opponent, castle_rights, ep_square,
            fifty_clock, hash_key,     game_ply, history_floor, search_ply};
}

void restore_position(const SavedPosition& saved) {
    // Rebuilds the sets, counts, sums and board_key from the cells, so the snapshot needs none of
    // them. Undo records are not part of it either.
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
    // Tested first, so the check test below runs only with exactly one king a side.
    if (piece_counts[WHITE][KING] != 1 || piece_counts[BLACK][KING] != 1) return Unplayable::KING_COUNT;
    if (kind_squares[PAWN] & (RANK_1 | RANK_8)) return Unplayable::PAWN_ON_END_RANK;
    // The side to move could take the king.
    return side_in_check(opponent) ? Unplayable::OPPONENT_IN_CHECK : Unplayable::NONE;
}

bool position_is_playable() { return unplayable_reason() == Unplayable::NONE; }

int castle_rights_from_placement() {
    int rights = 0;
    for (const CastleRule& c : CASTLES) {
        const BoardCell king = board[c.king_from], rook = board[c.rook_from];
        // A white king on 4 with a white rook on 7 gives CASTLE_WK. Placement cannot tell whether
        // either has moved before.
        if (king.kind == KING && king.color == c.color && rook.kind == ROOK && rook.color == c.color) rights |= c.right;
    }
    return rights;
}

}  // namespace core
