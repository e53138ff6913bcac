// Positions from Forsyth-Edwards Notation.
//
// The text is read as far as its first 256 bytes. A record that would put
// the position out of bounds is refused whole (the board is then left
// empty): a placement that is not eight ranks of eight squares in the
// twelve piece letters and the digits 1 to 8, an en-passant field that names
// no square, a full-move number above GAME_PLY_LIMIT, or a side, castling or
// en-passant field longer than its 23/15/15-character buffer. A missing or
// zero full-move number reads as 1, a missing half-move clock as 0, missing
// side, castling and en-passant fields as "w", "-" and "-"; a negative
// half-move clock reads as 0 and one above 9999 as 9999.
#pragma once

#include <string_view>

namespace notation {

constexpr int FEN_TEXT_LIMIT = 256;

// True when the text was a record within bounds and is now on the board.
// The table is not touched.
bool parse_fen(std::string_view text);
// True when the file was opened and its record read; false when it cannot be
// opened or its record was refused.
bool load_fen_file(const char* name);
// A record from a protocol (xboard's "setboard", UCI's "position fen"): 4 to
// 6 fields, the side to move "w" or "b", read by parse_fen and playable
// (core::position_is_playable). Castle rights that the placement does not
// back (king or rook off its home square) are dropped. Anything but SET_UP
// leaves the position before it whole. The table is not touched.
enum class FenRecord { SET_UP, FIELD_COUNT, SIDE, REFUSED, NOT_PLAYABLE };
FenRecord set_up_fen_record(std::string_view record);

}  // namespace notation
