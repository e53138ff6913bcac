// Positions that come from outside a game (a GUI's board editor, a FEN text
// sent over a protocol): the test that such a position can be played, the
// castle rights its placement implies, and a copy of the whole position to
// fall back on when the new one is refused.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace core {

// Every field of the position except the undo stack: no set-up writes the
// stack, so the records below the saved game_ply are still there when the
// copy is put back.
struct SavedPosition {
    std::array<BoardCell, 64> board;
    int side_to_move, opponent, castle_rights, ep_square, fifty_clock;
    uint64_t hash_key;
    int game_ply, history_floor, search_ply;
    // Field by field: the tests and fuzz targets check with it that an
    // operation gave the position back exactly.
    bool operator==(const SavedPosition&) const = default;
};

SavedPosition save_position();
void restore_position(const SavedPosition& saved);

// The first rule of a playable position that the board breaks: each side
// has exactly one king, no pawn stands on the first or the last rank, and
// the side that has just moved is not in check.
enum class Unplayable : int { NONE, KING_COUNT, PAWN_ON_END_RANK, OPPONENT_IN_CHECK };
Unplayable unplayable_reason();
// unplayable_reason() is NONE.
bool position_is_playable();

// The rights that the placement allows: a king on e1 (e8) with a rook of its
// colour on h1 or a1 (h8 or a8) keeps that castle.
int castle_rights_from_placement();

}  // namespace core
