// The rules of the board that more than one path reads, each written once:
// the ray directions, file and rank masks, the pawn's ranks (double push,
// promotion, en passant), the four castles and the moves that cannot
// uncover their own king. The generator, perft's counter, making and taking
// back moves, the legality test and the set-up checks all read them here,
// fast paths and plain paths alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/types.h"
#include "util/bits.h"

namespace core {

// ---- Directions -----------------------------------------------------------

// One step of each ray as a file and a rank offset, in the ray table's
// direction order: the queen's (and the king's; a rook's are the first four,
// a bishop's the last four) and the knight's.
struct Step {
    int file, rank;
};
// east, west, north, south, north-east, north-west, south-west, south-east
constexpr std::array<Step, 8> QUEEN_DIRECTIONS = {
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
constexpr std::array<Step, 8> KNIGHT_DIRECTIONS = {
    {{2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {-1, 2}, {-1, -2}, {1, -2}}};
// The queen's directions in two halves of LINE_DIRECTIONS each: the
// straight lines (a rook's) from FIRST_STRAIGHT, the diagonals (a
// bishop's) from FIRST_DIAGONAL.
constexpr int LINE_DIRECTIONS = 4;
constexpr int FIRST_STRAIGHT = 0, FIRST_DIAGONAL = FIRST_STRAIGHT + LINE_DIRECTIONS;
constexpr bool straight_direction(int d) { return d < FIRST_DIAGONAL; }

// The difference between the square a step reaches and the square it
// starts from (on the board).
constexpr int step_difference(Step step) { return step.rank * 8 + step.file; }

// The queen directions whose ray runs towards higher squares (bit d for
// direction d: east, north, north-east, north-west), so that the nearest
// piece on such a ray is its lowest square, on the others its highest.
// A knight's leap of the same index runs the same way.
constexpr unsigned RAYS_TOWARDS_HIGHER = [] {
    unsigned rays = 0;
    for (int d = 0; d < 8; ++d)
        if (step_difference(QUEEN_DIRECTIONS[d]) > 0) rays |= 1u << d;
    return rays;
}();
static_assert(RAYS_TOWARDS_HIGHER == 0x35);
constexpr bool runs_towards_higher(int d) { return RAYS_TOWARDS_HIGHER >> d & 1; }
static_assert([] {
    for (int d = 0; d < 8; ++d)
        if ((step_difference(KNIGHT_DIRECTIONS[d]) > 0) != runs_towards_higher(d)) return false;
    return true;
}());

// ---- Files and ranks ------------------------------------------------------

constexpr uint64_t square_set_of(int sq) { return uint64_t(1) << sq; }
constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
constexpr uint64_t rank_mask(int rank) { return uint64_t(0xFF) << (8 * rank); }
constexpr uint64_t RANK_1 = rank_mask(0), RANK_2 = rank_mask(1), RANK_3 = rank_mask(2), RANK_6 = rank_mask(5),
                   RANK_7 = rank_mask(6), RANK_8 = rank_mask(7);

// ---- Pawns, by the colour of the pawn -------------------------------------

// A push of one square: a rank up the board for White, down for Black.
constexpr int pawn_rank_step(int color) { return color == WHITE ? 1 : -1; }
constexpr int pawn_step(int color) { return step_difference({0, pawn_rank_step(color)}); }
// Where a double push starts.
constexpr uint64_t pawn_home_rank(int color) { return color == WHITE ? RANK_2 : RANK_7; }
// The rank a pawn promotes on, and the rank from which its every move
// promotes.
constexpr uint64_t promotion_rank(int color) { return color == WHITE ? RANK_8 : RANK_1; }
constexpr uint64_t last_step_rank(int color) { return color == WHITE ? RANK_7 : RANK_2; }
// Whether a pawn of `color` arriving on `to` promotes.
constexpr bool promotes_on(int color, int to) { return color == WHITE ? to >= 56 : to < 8; }

// En passant, by the side that takes. The square passed over by the
// double push, ep_square, is trusted only on the rank such a push leaves
// it on (the sixth for White taking, the third for Black); the pawn that
// passed it stands one step further on, and the pawns that may take stand
// beside that pawn (en_passant_takers below).
constexpr int passed_pawn_square(int taker, int ep) { return ep - pawn_step(taker); }
// The square a double push of `mover`'s pawn to `to` passes over.
constexpr int square_passed(int mover, int to) { return to - pawn_step(mover); }

// Pawn moves as sets of squares. A push: the squares that `pawns` of
// `color` reach one step ahead, and the pawns of `pawns` whose push lands
// on `targets`.
constexpr uint64_t pawn_pushes(int color, uint64_t pawns) {
    return color == WHITE ? pawns << pawn_step(WHITE) : pawns >> -pawn_step(BLACK);
}
constexpr uint64_t pawns_pushing_onto(int color, uint64_t pawns, uint64_t targets) {
    return pawns & (color == WHITE ? targets >> pawn_step(WHITE) : targets << -pawn_step(BLACK));
}

// The rank en passant's ep_square is trusted on: the one the other side's
// double push passes over.
constexpr uint64_t en_passant_rank(int taker) { return pawn_pushes(other(taker), pawn_home_rank(other(taker))); }
constexpr bool en_passant_trusted(int taker, int ep) { return unsigned(ep - util::lsb(en_passant_rank(taker))) < 8u; }
static_assert(en_passant_rank(WHITE) == RANK_6 && en_passant_rank(BLACK) == RANK_3);

// A capture: one file beside the push, towards the a-file or the h-file
// (the side, as a step of files); a pawn on that edge's file has none.
enum PawnSide : int { TOWARDS_A_FILE = -1, TOWARDS_H_FILE = 1 };
constexpr std::array<int, 2> PAWN_SIDES = {TOWARDS_A_FILE, TOWARDS_H_FILE};
constexpr int pawn_capture_step(int color, int side) { return pawn_step(color) + side; }
constexpr uint64_t pawn_capture_edge(int side) { return side == TOWARDS_A_FILE ? FILE_A : FILE_H; }
// Whether the pawn on `from` has the capture of that side on the board.
constexpr bool pawn_capture_on_board(int side, int from) {
    return side == TOWARDS_A_FILE ? file_of(from) > 0 : file_of(from) < 7;
}
// The squares that `pawns` of `color` take on to one side, and the pawns of
// `pawns` whose capture to that side lands on `targets`.
constexpr uint64_t pawn_captures(int color, int side, uint64_t pawns) {
    const uint64_t on_board = pawns & ~pawn_capture_edge(side);
    return color == WHITE ? on_board << pawn_capture_step(WHITE, side) : on_board >> -pawn_capture_step(BLACK, side);
}
constexpr uint64_t pawns_capturing_onto(int color, int side, uint64_t pawns, uint64_t targets) {
    return pawns & ~pawn_capture_edge(side) &
           (color == WHITE ? targets >> pawn_capture_step(WHITE, side) : targets << -pawn_capture_step(BLACK, side));
}
// Both sides: every square the pawns attack.
constexpr uint64_t pawn_capture_squares(int color, uint64_t pawns) {
    return pawn_captures(color, TOWARDS_A_FILE, pawns) | pawn_captures(color, TOWARDS_H_FILE, pawns);
}
static_assert(pawn_capture_squares(WHITE, square_set_of(0) | square_set_of(12)) ==
              (square_set_of(9) | square_set_of(19) | square_set_of(21)));
static_assert(pawn_capture_squares(BLACK, square_set_of(63)) == square_set_of(54));
static_assert(pawns_capturing_onto(WHITE, TOWARDS_H_FILE, ~uint64_t(0), square_set_of(16)) == 0);  // not from h1

// The squares from which a pawn of `taker` would take en passant on `ep`
// (a square on the board): beside the pawn that passed it, which is where
// a pawn's capture lands on `ep` from. Lower square first.
constexpr uint64_t en_passant_takers(int taker, int ep) {
    const uint64_t target = square_set_of(ep);
    return pawns_capturing_onto(taker, TOWARDS_A_FILE, ~uint64_t(0), target) |
           pawns_capturing_onto(taker, TOWARDS_H_FILE, ~uint64_t(0), target);
}
static_assert(en_passant_takers(WHITE, 43) == (square_set_of(34) | square_set_of(36)));  // d6: c5, e5
static_assert(en_passant_takers(BLACK, 16) == square_set_of(25));                        // a3: b4

// The fifty-move rule: plies without a capture or a pawn move after which
// the game is drawn.
constexpr int FIFTY_MOVE_PLIES = 100;

// ---- Castles --------------------------------------------------------------

constexpr uint64_t square_set(std::initializer_list<int> list) {
    uint64_t set = 0;
    for (int sq : list) set |= uint64_t(1) << sq;
    return set;
}

// One castle: the right it needs, the king's and the rook's moves, the
// squares between king and rook that must be empty and the two squares the
// king crosses and reaches, which must not be attacked (the king must not
// stand in check either). b1 and b8 must be empty, not safe.
struct CastleRule {
    int right, color;
    int king_from, king_to, rook_from, rook_to;
    uint64_t must_be_empty;
    std::array<int, 2> must_be_safe;  // in the order they are asked
};
// In the order the generator lists them: each side's king side first.
constexpr std::array<CastleRule, 4> CASTLES = {{
    {CASTLE_WK, WHITE, 4, 6, 7, 5, square_set({5, 6}), {5, 6}},               // e1g1
    {CASTLE_WQ, WHITE, 4, 2, 0, 3, square_set({1, 2, 3}), {2, 3}},            // e1c1
    {CASTLE_BK, BLACK, 60, 62, 63, 61, square_set({61, 62}), {61, 62}},       // e8g8
    {CASTLE_BQ, BLACK, 60, 58, 56, 59, square_set({57, 58, 59}), {58, 59}},  // e8c8
}};
// The CASTLES_PER_SIDE castles of one side, king side first.
constexpr int CASTLES_PER_SIDE = 2;
constexpr const CastleRule* castles_of(int color) { return &CASTLES[color == WHITE ? 0 : CASTLES_PER_SIDE]; }
// The castle whose king lands on `to`, or nullptr.
constexpr const CastleRule* castle_to(int to) {
    for (const CastleRule& c : CASTLES)
        if (c.king_to == to) return &c;
    return nullptr;
}

// castle_rights &= mask[from] & mask[to] after every move: a move from or
// to a king's or a rook's home square drops the rights that need it there.
constexpr std::array<int, 64> CASTLE_KEEP_MASK = [] {
    std::array<int, 64> m{};
    for (int& v : m) v = ALL_CASTLE_RIGHTS;
    for (const CastleRule& c : CASTLES) {
        m[std::size_t(c.king_from)] &= ~c.right;
        m[std::size_t(c.rook_from)] &= ~c.right;
    }
    return m;
}();
static_assert(CASTLE_KEEP_MASK[0] == 13 && CASTLE_KEEP_MASK[4] == 12 && CASTLE_KEEP_MASK[7] == 14 &&
              CASTLE_KEEP_MASK[56] == 7 && CASTLE_KEEP_MASK[60] == 3 && CASTLE_KEEP_MASK[63] == 11);

// ---- The state fields after a move ----------------------------------------

// The castle rights a move from `from` to `to` keeps.
constexpr int castle_rights_after(int rights, int from, int to) {
    return rights & CASTLE_KEEP_MASK[std::size_t(from)] & CASTLE_KEEP_MASK[std::size_t(to)];
}
// The en-passant square a move of `mover` to `to` leaves: the square its
// double push passed over, otherwise none.
constexpr int ep_square_after(int mover, int to, int flags) {
    return (flags & MOVE_DOUBLE_PUSH) ? square_passed(mover, to) : int(NO_SQUARE);
}
// The fifty-move clock after a move: back to 0 after a capture or a pawn
// move, one ply more after any other.
constexpr int fifty_clock_after(int clock, int flags) { return (flags & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : clock + 1; }

// ---- Moves that cannot uncover their king ---------------------------------

// A move that cannot leave its own king attacked, known without an attack
// test: made out of check by a piece that is no king (nor becomes one),
// from a square on none of the king's lines to a slider of the other side
// that moves along it (`exposing`), and no castle or en passant (each moves
// or takes a second piece).
constexpr bool cannot_uncover_king(bool in_check, uint64_t exposing, int from, int lands, int flags) {
    return !in_check && !(exposing >> from & 1) && lands != KING && !(flags & (MOVE_CASTLE | MOVE_EN_PASSANT));
}

}  // namespace core
