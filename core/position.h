// The one position of the process and the set-ups that write it from scratch.
//
// Every field is a global of its own. The board is written only by the
// board writers below (put_cell, move_cell, put_board, and makemove.cpp's
// make and take-back, which compose toggle_move and move_terms), which keep
// the bitboards, counts, weight sums and key share beside it equal to it:
// readers see `board` as const. `game_ply` indexes the next free undo
// record; records below `history_floor` were not written by any move of the
// current history (a FEN load or the benchmark set-up starts above 0), so
// take-backs and the repetition scan stop there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/hash.h"
#include "core/rules.h"
#include "core/types.h"
#include "util/bits.h"

namespace core {

// Half-moves a game may hold. The undo stack has room beyond it for the moves
// of a search in progress (at most MAX_PLY of them).
constexpr int GAME_PLY_LIMIT = 800;
// Per-ply arrays of the search: interior plies up to MAX_SEARCH_DEPTH plus the
// 50 plies of the capture search, with room to spare.
constexpr int MAX_PLY = 128;
constexpr int MAX_SEARCH_DEPTH = 64;
constexpr int UNDO_CAPACITY = GAME_PLY_LIMIT + MAX_PLY;

namespace detail {
extern std::array<BoardCell, 64> board_cells;  // written by the board writers only
}
inline constexpr const std::array<BoardCell, 64>& board = detail::board_cells;

// The board as sets of squares, bit sq for square sq. Colour NO_COLOR and
// kind EMPTY both hold the empty squares, so that a cell's two entries can
// always be toggled without a test. Kinds index with & 7.
extern std::array<uint64_t, 3> color_squares;
extern std::array<uint64_t, 8> kind_squares;
// Cells by colour and kind (& 7), the same count the bitboards hold.
extern std::array<std::array<int, 8>, 3> piece_counts;

// What put_cell adds up per cell, indexed by cell_index (colour, kind & 7,
// square); NO_COLOR and EMPTY entries hold zeros.
//   key     the Zobrist key of that piece on that square, filled by
//           set_cell_keys; board_key is the exclusive or of the keys of
//           all cells: compute_hash() without the scan.
//   weight  the square weights of whoever evaluates positions, summed per
//           colour in weight_sums so that an evaluation reads sums instead
//           of scanning. A weight holds three signed terms of 21 bits
//           packed by pack_weights; sums of at most 64 weights of magnitude
//           below 16384 unpack exactly. Zeros until set_cell_weights.
struct CellTerms {
    uint64_t key;
    uint64_t weight;
};
constexpr int CELL_INDEX_COUNT = 3 * 8 * 64;
constexpr int cell_index(int color, int kind, int sq) { return (color * 8 + (kind & 7)) * 64 + sq; }
extern std::array<CellTerms, CELL_INDEX_COUNT> cell_terms;
extern uint64_t board_key;
extern std::array<uint64_t, 3> weight_sums;  // [colour]

// Puts the pieces' keys of core::zobrist (drawn by init_zobrist_keys) in
// place and sums the board under them.
void set_cell_keys();
using CellWeights = std::array<uint64_t, CELL_INDEX_COUNT>;  // by cell_index
// Puts the weights in place and sums the board under them.
void set_cell_weights(const CellWeights& weights);
constexpr uint64_t pack_weights(int a, int b, int c) {
    return uint64_t(int64_t(a)) + (uint64_t(int64_t(b)) << 21) + (uint64_t(int64_t(c)) << 42);
}
// The three terms of a packed sum.
constexpr std::array<int, 3> unpack_weights(uint64_t packed) {
    std::array<int, 3> terms{};
    for (int& t : terms) {
        t = int(int64_t(packed << 43) >> 43);
        packed = uint64_t(int64_t(packed - uint64_t(int64_t(t))) >> 21);
    }
    return terms;
}
extern int side_to_move;
extern int opponent;  // always other(side_to_move)
extern int castle_rights;
extern int ep_square;
extern int fifty_clock;
extern uint64_t hash_key;
extern int game_ply;
extern int history_floor;
extern std::array<UndoEntry, UNDO_CAPACITY> undo_stack;
extern int search_ply;

// The key of the position as it stands, from the running board_key and
// the fields: always equal to compute_hash(), which scans the board.
inline uint64_t position_key() { return key_from_parts(board_key, castle_rights, ep_square, side_to_move); }
uint64_t compute_hash();

// ".PNBRQK", indexed by kind; black pieces print in lower case.
constexpr std::string_view PIECE_LETTERS = ".PNBRQK";
// The kind an upper-case letter of PIECE_LETTERS names; EMPTY for any other
// character ('.' included).
constexpr int kind_of_letter(char upper) {
    for (int kind = PAWN; kind <= KING; ++kind)
        if (PIECE_LETTERS[kind] == upper) return kind;
    return EMPTY;
}

// The same square seen from the other side: rank mirrored, file kept.
constexpr std::array<int, 64> MIRROR_SQUARE = [] {
    std::array<int, 64> m{};
    for (int sq = 0; sq < 64; ++sq) m[sq] = (7 - rank_of(sq)) * 8 + file_of(sq);
    return m;
}();

inline bool cell_empty(int sq) { return board[sq].color == NO_COLOR; }

// ---- The board writers ----
// Every change of a cell is made of toggle_cell: a cell leaving or
// reaching squares toggles its bits in the two sets and moves its count.
// put_cell writes one cell, move_cell a piece's move; makemove.cpp's make
// and take-back of an ordinary move compose toggle_move with the cell
// terms of the move (move_terms), so that a take-back applies backwards
// exactly what its move changed.
inline void toggle_cell(int color, int kind, uint64_t squares, int count) {
    color_squares[color] ^= squares;
    kind_squares[kind & 7] ^= squares;
    piece_counts[color][kind & 7] += count;
}
// The sets and counts of a piece (mover) going from `from` to `to`, where
// the cell `taken` (empty, or a piece of the other colour) leaves, `from`
// becoming empty; toggle_move<-1> with the same cells takes it back. For a
// quiet move the two changes of the empty squares cancel out on `to`.
template <int SIGN>
[[gnu::always_inline]] inline void toggle_move(int mover_color, int mover_kind, int taken_color, int taken_kind,
                                               uint64_t from_bit, uint64_t to_bit) {
    toggle_cell(mover_color, mover_kind, from_bit | to_bit, 0);
    toggle_cell(taken_color, taken_kind, to_bit, -SIGN);
    toggle_cell(NO_COLOR, EMPTY, from_bit, SIGN);
}
// The terms of a piece's move (mover colour and kind) from `from` to `to`,
// where the cell (taken colour and kind) leaves.
inline MoveTerms move_terms(int mover_color, int mover_kind, int taken_color, int taken_kind, int from, int to) {
    // The mover's terms on every square, and the taken cell's on `to`.
    const CellTerms* const mine = &cell_terms[size_t(cell_index(mover_color, mover_kind, 0))];
    const CellTerms& left = mine[from];
    const CellTerms& reached = mine[to];
    const CellTerms& gone = cell_terms[size_t(cell_index(taken_color, taken_kind, to))];
    return {left.key ^ reached.key ^ gone.key, reached.weight - left.weight, gone.weight};
}
// Applies a move's terms to the key and the sums, SIGN 1 for the move and
// -1 to take it back; `taken_color` may be the other side for a quiet
// move, whose taken weight is 0.
template <int SIGN>
[[gnu::always_inline]] inline void apply_terms(const MoveTerms& t, int mover_color, int taken_color) {
    board_key ^= t.key_change;
    if constexpr (SIGN > 0) {
        weight_sums[mover_color] += t.weight_moved;
        weight_sums[taken_color] -= t.weight_taken;
    } else {
        weight_sums[mover_color] -= t.weight_moved;
        weight_sums[taken_color] += t.weight_taken;
    }
}

// Writes one cell with its bitboard bits, counts, weights and key share.
inline void put_cell(int sq, BoardCell cell) {
    const BoardCell old = detail::board_cells[sq];
    const CellTerms& was = cell_terms[cell_index(old.color, old.kind, sq)];
    const CellTerms& now = cell_terms[cell_index(cell.color, cell.kind, sq)];
    board_key ^= was.key ^ now.key;
    weight_sums[old.color] -= was.weight;
    weight_sums[cell.color] += now.weight;
    const uint64_t bit = uint64_t(1) << sq;
    toggle_cell(old.color, old.kind, bit, -1);
    toggle_cell(cell.color, cell.kind, bit, 1);
    detail::board_cells[sq] = cell;
}
// put_cell(to, board[from]) then put_cell(from, EMPTY_CELL), for two
// different squares, in one pass.
inline void move_cell(int from, int to) {
    const BoardCell mover = detail::board_cells[from];
    const BoardCell taken = detail::board_cells[to];
    apply_terms<1>(move_terms(mover.color, mover.kind, taken.color, taken.kind, from, to), mover.color, taken.color);
    toggle_move<1>(mover.color, mover.kind, taken.color, taken.kind, uint64_t(1) << from, uint64_t(1) << to);
    detail::board_cells[to] = mover;
    detail::board_cells[from] = EMPTY_CELL;
}
// Every cell at once.
void put_board(const std::array<BoardCell, 64>& cells);
char piece_char(BoardCell cell);  // '.', 'P', 'n', ...
// The first king of that colour in square order; NO_SQUARE when there is
// none (edited boards and FEN text may have none, or more than one).
inline int find_king(int color) {
    const uint64_t kings = kind_squares[KING] & color_squares[color];
    return kings ? util::lsb(kings) : int(NO_SQUARE);
}

void setup_initial_position();
void clear_board();
// The initial position with the new-game state (search_ply 0, an empty
// history). The transposition table is not touched.
void reset_position();
// The position as it stands becomes the start of the game's history, at
// game_ply `ply`: no move behind it to take back or to count for
// repetition, and search_ply 0. Every set-up ends with it.
void begin_history(int ply);
void load_bench_position();
// The fields of a position beside its board, set by a set-up (FEN text, a
// GUI's board editor, the side to move given by xboard), and hash_key made
// the key of the position as it then stands, so that the table and the book
// see the new position. A move keeps them through makemove instead.
void set_position_state(int side, int rights, int ep, int fifty);
// The console's edits of the position outside a move. Each leaves hash_key
// the key of the position as it then stands, as if it had been set up from
// FEN text, so that the table and the book see the edited position.
// "P@d4": a piece letter (lower case for Black), any character, then the
// square. False, and the board untouched, when the letter names no piece or
// the square text names no square.
bool edit_square(std::string_view text);
// "clear": every square empty, the other fields as they are.
void edit_clear_board();
// "nocastle": no castle rights left.
void edit_drop_castle_rights();

// Debug consistency check: every cell keeps the kind/colour rule, the clocks
// and indices are in range. Used by tests and fuzzers.
bool position_is_consistent();

}  // namespace core
