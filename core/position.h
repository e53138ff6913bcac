// The one position of the process and the set-ups that write it from scratch.
//
// Every field is a global of its own. The board is written only through
// put_cell, which keeps the bitboards, counts, weight sums and key share
// beside it equal to it: readers see `board` as const. `game_ply` indexes the next free undo
// record; records below `history_floor` were not written by any move of the
// current history (a FEN load or the benchmark set-up starts above 0), so
// take-backs and the repetition scan stop there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/types.h"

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
extern std::array<BoardCell, 64> board_cells;  // written by put_cell only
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
//           init_zobrist_keys; board_key is the exclusive or of the keys of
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

// ".PNBRQK", indexed by kind; black pieces print in lower case.
constexpr std::string_view PIECE_LETTERS = ".PNBRQK";
// The kind an upper-case letter of PIECE_LETTERS names; EMPTY for any other
// character ('.' included).
constexpr int kind_of_letter(char upper) {
    for (int kind = PAWN; kind <= KING; ++kind)
        if (PIECE_LETTERS[kind] == upper) return kind;
    return EMPTY;
}

// castle_rights &= mask[from] & mask[to] after every move.
constexpr std::array<int, 64> CASTLE_KEEP_MASK = [] {
    std::array<int, 64> m{};
    for (int& v : m) v = 15;
    m[0] = 13;   // a1
    m[4] = 12;   // e1
    m[7] = 14;   // h1
    m[56] = 7;   // a8
    m[60] = 3;   // e8
    m[63] = 11;  // h8
    return m;
}();

// The same square seen from the other side: rank mirrored, file kept.
constexpr std::array<int, 64> MIRROR_SQUARE = [] {
    std::array<int, 64> m{};
    for (int sq = 0; sq < 64; ++sq) m[sq] = (7 - rank_of(sq)) * 8 + file_of(sq);
    return m;
}();

inline bool cell_empty(int sq) { return board[sq].color == NO_COLOR; }

// Writes one cell with its bitboard bits, counts, weights and key share.
inline void put_cell(int sq, BoardCell cell) {
    const BoardCell old = detail::board_cells[sq];
    const CellTerms& was = cell_terms[cell_index(old.color, old.kind, sq)];
    const CellTerms& now = cell_terms[cell_index(cell.color, cell.kind, sq)];
    board_key ^= was.key ^ now.key;
    weight_sums[old.color] -= was.weight;
    weight_sums[cell.color] += now.weight;
    const uint64_t bit = uint64_t(1) << sq;
    color_squares[old.color] ^= bit;
    kind_squares[old.kind & 7] ^= bit;
    --piece_counts[old.color][old.kind & 7];
    color_squares[cell.color] ^= bit;
    kind_squares[cell.kind & 7] ^= bit;
    ++piece_counts[cell.color][cell.kind & 7];
    detail::board_cells[sq] = cell;
}
// put_cell(to, board[from]) then put_cell(from, EMPTY_CELL), for two
// different squares, in one pass.
inline void move_cell(int from, int to) {
    const BoardCell mover = detail::board_cells[from];
    const BoardCell taken = detail::board_cells[to];
    const CellTerms& left = cell_terms[cell_index(mover.color, mover.kind, from)];
    const CellTerms& reached = cell_terms[cell_index(mover.color, mover.kind, to)];
    const CellTerms& gone = cell_terms[cell_index(taken.color, taken.kind, to)];
    board_key ^= left.key ^ reached.key ^ gone.key;
    weight_sums[mover.color] += reached.weight - left.weight;
    weight_sums[taken.color] -= gone.weight;
    const uint64_t from_bit = uint64_t(1) << from, to_bit = uint64_t(1) << to;
    color_squares[mover.color] ^= from_bit | to_bit;
    kind_squares[mover.kind & 7] ^= from_bit | to_bit;
    color_squares[taken.color] ^= to_bit;
    kind_squares[taken.kind & 7] ^= to_bit;
    --piece_counts[taken.color][taken.kind & 7];
    color_squares[NO_COLOR] ^= from_bit;
    kind_squares[EMPTY] ^= from_bit;
    ++piece_counts[NO_COLOR][EMPTY];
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
    return kings ? __builtin_ctzll(kings) : int(NO_SQUARE);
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
// The console's "P@d4" edit: a piece letter (lower case for Black), any
// character, then the square. False, and the board untouched, when the letter
// names no piece or the square text names no square.
bool edit_square(std::string_view text);

// Debug consistency check: every cell keeps the kind/colour rule, the clocks
// and indices are in range. Used by tests and fuzzers.
bool position_is_consistent();

}  // namespace core
