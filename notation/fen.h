// Positions from Forsyth-Edwards Notation.
//
// The text is read as far as its first 256 bytes. A record that would put
// the position out of bounds is refused whole (the board is then left
// empty): a placement that is not eight ranks of eight squares in the
// twelve piece letters and the digits 1 to 8, a castling field other than
// "-" or some of "KQkq" in that order, an en-passant field that names no
// square, a move counter that is not a number, a full-move number above
// GAME_PLY_LIMIT, or a side, castling or en-passant field longer than its
// 23/15/15-character buffer. A missing or
// zero full-move number reads as 1, a missing half-move clock as 0, missing
// side, castling and en-passant fields as "w", "-" and "-"; a negative
// half-move clock reads as 0 and one above 9999 as 9999.
#pragma once

#include <string>
#include <string_view>

#include "core/setup.h"

namespace notation {

constexpr int FEN_TEXT_LIMIT = 256;

// True when the text was a record within bounds and is now on the board.
// The table is not touched.
bool parse_fen(std::string_view text);
// The first FEN_TEXT_LIMIT bytes of the file into `text`; false when it
// cannot be opened or read (a folder). The position is not touched.
bool read_fen_file(const char* name, std::string& text);

enum class FenRecord { SET_UP, FIELD_COUNT, SIDE, REFUSED, NOT_PLAYABLE };
// A record read by parse_fen (REFUSED when it is not within bounds) that
// must be playable (NOT_PLAYABLE otherwise, with the first rule it breaks in
// `why`). Castle rights that the placement does not back (king or rook off
// its home square) are dropped. Anything but SET_UP leaves the position
// before it whole. The table is not touched. The console's "load" sets up a
// file's text so: text after the record is ignored.
FenRecord set_up_fen_text(std::string_view text, core::Unplayable& why);
// A record from a protocol (xboard's "setboard", UCI's "position fen"): 4 to
// 6 fields, the side to move "w" or "b", then set up as set_up_fen_text does.
FenRecord set_up_fen_record(std::string_view record);

// How each caller words a FenRecord: a protocol's reason in "info string
// invalid FEN (<reason>): <record>", a tool's fault before the argument.
enum class FenMessageForm { PROTOCOL, TOOL };
// The reason `result` gives in `form`, without a line end; nullptr for
// SET_UP.
const char* fen_record_message(FenRecord result, FenMessageForm form);

}  // namespace notation
