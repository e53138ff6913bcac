// Standard algebraic notation (Nf3, exd5, O-O, e8=Q) to coordinate text,
// read against the position on the board: the piece that can reach the
// destination is found without making the move, and the caller's lookup
// decides legality. Only when two pieces fit the text is legality asked
// here: the first whose move keeps its king safe is named (SAN writes no
// disambiguation when the other piece is pinned), else the first.
#pragma once

#include <string>

namespace notation {

// Why a text could not be translated. The translator prints nothing; the
// console and the book compiler print san_error_text() as a line.
enum class SanError : int { NONE = 0, PIECE_NOT_FOUND = 1, ILL_FORMED = 2 };

// "Piece not found, PGN Error!", "ERROR!!! PGN file is ill-formed!"; "" for
// NONE.
const char* san_error_text(SanError error);

// `san` is shortened in place (check and mate marks are cut). `out` receives
// four or five characters and NUL padding, or an empty text with the error.
SanError san_to_coordinate(std::string& san, char out[8]);

}  // namespace notation
