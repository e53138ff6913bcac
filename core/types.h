// Encodings shared by every subsystem: squares, piece kinds, colours, board
// cells, move words and the records that hold them.
#pragma once

#include <cstdint>

namespace core {

// a1 = 0, b1 = 1, ..., h8 = 63; rank * 8 + file.
enum Square : int { NO_SQUARE = 64 };
constexpr int OFF_BOARD = 100;  // a ray entry that has left the board

enum PieceKind : int { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
enum Color : int { WHITE = 0, BLACK = 1, NO_COLOR = 2 };

enum CastleRight : int { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };
constexpr int ALL_CASTLE_RIGHTS = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;

constexpr int file_of(int sq) { return sq % 8; }
constexpr int rank_of(int sq) { return sq / 8; }
constexpr int square_of(int file, int rank) { return rank * 8 + file; }
constexpr bool on_board(int sq) { return sq >= 0 && sq < 64; }
// Whether a file and a rank, each possibly stepped off the board, name a square.
constexpr bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr int other(int color) { return color ^ 1; }

// Square text: a file letter and a rank digit, "a1" = 0 ... "h8" = 63.
constexpr bool names_square(char file, char rank) { return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8'; }
// (letter) + 8 * (digit) - 489. Checks nothing: text that names no square
// gives a number off the board (or another square).
constexpr int square_from_text(char file, char rank) { return int(file) + 8 * int(rank) - 489; }
constexpr char file_letter(int sq) { return char('a' + sq % 8); }
constexpr char rank_digit(int sq) { return char('1' + sq / 8); }

// Invariant: kind == EMPTY exactly when color == NO_COLOR.
struct BoardCell {
    int8_t kind;
    int8_t color;
    constexpr bool operator==(const BoardCell&) const = default;
};
constexpr BoardCell EMPTY_CELL{EMPTY, NO_COLOR};

// A move word, lowest byte first:
//   byte 0  from       origin square
//   byte 1  to         destination square
//   byte 2  promotion  kind promoted to (only meaningful under MOVE_PROMOTION)
//   byte 3  flags      MoveFlag bits
//   bytes 4..7 zero.  The word 0 means "no move".
using MoveWord = uint64_t;

enum MoveFlag : int {
    MOVE_CAPTURE = 1,
    MOVE_CASTLE = 2,
    MOVE_EN_PASSANT = 4,
    MOVE_DOUBLE_PUSH = 8,
    MOVE_PAWN = 16,
    MOVE_PROMOTION = 32,
};

constexpr MoveWord make_move_word(int from, int to, int promotion, int flags) {
    return MoveWord(uint8_t(from)) | MoveWord(uint8_t(to)) << 8 | MoveWord(uint8_t(promotion)) << 16 |
           MoveWord(uint8_t(flags)) << 24;
}
// Squares inside a move word are signed bytes.
constexpr int move_from(MoveWord m) { return int8_t(m & 0xFF); }
constexpr int move_to(MoveWord m) { return int8_t((m >> 8) & 0xFF); }
constexpr int move_promotion(MoveWord m) { return int8_t((m >> 16) & 0xFF); }
constexpr int move_flags(MoveWord m) { return int((m >> 24) & 0xFF); }

struct MoveEntry {
    MoveWord move;
    int64_t order_score;
};

// One made move and what taking it back needs: the state fields before it,
// and, for an ordinary move (two cells change, the mover lands on `to`),
// what it changed (its terms, mover and taken), so that its
// take-back applies them backwards without looking anything up again. Any
// other move leaves `mover` at NOT_PLAIN, a cell no board holds.
// What a piece's move changes in the running board key and the weight
// sums (core/position.h: move_terms).
struct MoveTerms {
    uint64_t key_change;    // board_key after ^ board_key before
    uint64_t weight_moved;  // what the mover's weight sum gains
    uint64_t weight_taken;  // what the taken piece takes from its side's sum; 0 for none
};

struct UndoEntry {
    MoveWord move;
    uint64_t hash_key;  // the key before the move
    MoveTerms terms;
    int fifty_clock;
    int8_t captured;        // kind that stood on `to`; EMPTY for quiet moves and en passant
    int8_t castle_rights;
    int8_t ep_square;
    BoardCell mover;  // the cell the move left on `to`
    BoardCell taken;  // the cell it took from `to`
};
constexpr BoardCell NOT_PLAIN{EMPTY, WHITE};
static_assert(sizeof(UndoEntry) == 56);

}  // namespace core
