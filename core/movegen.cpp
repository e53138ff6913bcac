#include "core/movegen.h"

#include <utility>

#include "core/attacks.h"
#include "util/cpu.h"

#if SORRELGRANGE_X86_KERNELS
#include <immintrin.h>
#endif

namespace core {

std::array<MoveEntry, MOVE_STACK_SIZE> move_stack;
std::array<int, MAX_PLY + 1> ply_list_start{};
std::array<int, MAX_PLY + 1> ply_list_end{};
namespace {
constexpr QuietOrderTable NO_QUIET_ORDER{};
}
const QuietOrderTable* quiet_order_scores = &NO_QUIET_ORDER;

namespace {

int list_ply() { return search_ply < 0 ? 0 : (search_ply > MAX_PLY - 1 ? MAX_PLY - 1 : search_ply); }

constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
constexpr uint64_t RANK_2 = 0xFF00ULL, RANK_7 = RANK_2 << 40;

// The most entries one list of captures can hold: eight per piece (four
// promotions on each of a pawn's two diagonals, a ray's capture for the
// others) and two en-passant captures. Below that many free places the
// list is written without a room check per entry, and an entry may be
// written one place ahead of the list's end before it is known whether it
// belongs there.
constexpr int CAPTURE_LIST_LIMIT = 64 * 8 + 2;

// One entry at the list's end `n` when `listed`. Without the room check the
// entry is written whatever `listed` says and the end moves past it only
// when it belongs to the list (no branch to mispredict); with it, only a
// listed entry that fits is written, as add_move does.
template <bool CHECKED>
inline int put_entry(int n, MoveWord move, int64_t score, bool listed) {
    if constexpr (CHECKED) {
        if (listed && n < MOVE_STACK_SIZE) move_stack[n++] = {move, score};
        return n;
    } else {
        move_stack[n] = {move, score};
        return n + int(listed);
    }
}

// The four promotions of one pawn move, knight to queen, or none of them
// when they do not all fit.
template <bool CHECKED>
inline int put_promotions(int n, int from, int to, int flags) {
    if (CHECKED && n + 4 > MOVE_STACK_SIZE) return n;
    for (int kind = KNIGHT; kind <= QUEEN; ++kind)
        move_stack[n++] = {make_move_word(from, to, kind, flags | MOVE_PROMOTION), PROMOTION_ORDER_BASE + kind};
    return n;
}

// A capture's order score: the victim's value first, the attacker's second.
inline int64_t capture_score(int victim, int attacker) { return CAPTURE_ORDER_BASE + 10 * victim - attacker; }

// En-passant captures onto ep_square, trusted only on the rank a double push
// leaves it on.
template <bool CHECKED>
int put_en_passant(int n) {
    const int e = ep_square;
    const bool white = side_to_move == WHITE;
    if (white ? (e < 40 || e > 47) : (e < 16 || e > 23)) return n;
    // Only over an empty square, with the pawn that passed it behind: FEN
    // text and board edits can name an ep_square without either, and taking
    // such a move back would conjure a pawn or lose a piece.
    const int passed = white ? e - 8 : e + 8;
    if (!cell_empty(e) || board[passed].kind != PAWN || board[passed].color != opponent) return n;
    constexpr int flags = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    const int left = white ? e - 9 : e + 7, right = white ? e - 7 : e + 9;
    if (file_of(e) > 0 && board[left].kind == PAWN && board[left].color == side_to_move)
        n = put_entry<CHECKED>(n, make_move_word(left, e, 0, flags), capture_score(EMPTY, PAWN), true);
    if (file_of(e) < 7 && board[right].kind == PAWN && board[right].color == side_to_move)
        n = put_entry<CHECKED>(n, make_move_word(right, e, 0, flags), capture_score(EMPTY, PAWN), true);
    return n;
}

// Pawns of the side to move that have a square ahead on the board: a pawn
// on its own last rank (only from edits or FEN text) has nowhere to go.
uint64_t movable_pawns() {
    constexpr uint64_t BELOW_RANK_8 = ~uint64_t(0) >> 8, ABOVE_RANK_1 = ~uint64_t(0) << 8;
    return kind_squares[PAWN] & color_squares[side_to_move] & (side_to_move == WHITE ? BELOW_RANK_8 : ABOVE_RANK_1);
}

// What the pawns of the side to move can do, as sets of the pawns' own
// squares: take towards the a-file, towards the h-file, push one square,
// push two (the pushes only when QUIET moves are wanted). `forward` is the
// step of a push, `last` the rank from which every move promotes.
struct PawnMoves {
    uint64_t pawns, left, right, push, double_push, last;
    int forward;
};

template <bool QUIET>
[[gnu::always_inline]] inline PawnMoves pawn_moves() {
    const uint64_t them = color_squares[opponent], empty = color_squares[NO_COLOR];
    PawnMoves m{};
    m.pawns = movable_pawns();
    const bool white = side_to_move == WHITE;
    m.forward = white ? 8 : -8;
    m.left = m.pawns & ~FILE_A & (white ? them >> 7 : them << 9);
    m.right = m.pawns & ~FILE_H & (white ? them >> 9 : them << 7);
    m.last = white ? RANK_7 : RANK_2;
    if constexpr (QUIET) {
        m.push = m.pawns & (white ? empty >> 8 : empty << 8);
        m.double_push = m.push & (white ? RANK_2 & (empty >> 16) : RANK_7 & (empty << 16));
    }
    return m;
}

// The entries of the pawns in `pawns`, pawn by pawn by ascending square:
// the capture towards the a-file, towards the h-file, then (QUIET) the push
// and the double push. PROMOTE: every pawn of the set stands on its last
// rank.
template <bool CHECKED, bool QUIET, bool PROMOTE>
[[gnu::always_inline]] inline int put_pawn_entries(int n, const PawnMoves& m, uint64_t pawns) {
    constexpr int CAPTURE = MOVE_CAPTURE | MOVE_PAWN;
    for (; pawns; pawns &= pawns - 1) {
        const int i = __builtin_ctzll(pawns);
        // Squares off the board here belong to moves that are not listed;
        // & 63 keeps their reads on the board.
        const int left = (i + m.forward - 1) & 63, right = (i + m.forward + 1) & 63, ahead = i + m.forward;
        const bool takes_left = m.left >> i & 1, takes_right = m.right >> i & 1;
        if constexpr (PROMOTE) {
            if (takes_left) n = put_promotions<CHECKED>(n, i, left, CAPTURE);
            if (takes_right) n = put_promotions<CHECKED>(n, i, right, CAPTURE);
            if (QUIET && (m.push >> i & 1)) n = put_promotions<CHECKED>(n, i, ahead, MOVE_PAWN);
        } else {
            n = put_entry<CHECKED>(n, make_move_word(i, left, 0, CAPTURE), capture_score(board[left].kind, PAWN),
                                   takes_left);
            n = put_entry<CHECKED>(n, make_move_word(i, right, 0, CAPTURE), capture_score(board[right].kind, PAWN),
                                   takes_right);
            if constexpr (QUIET) {
                const QuietOrderTable& quiet_scores = *quiet_order_scores;
                n = put_entry<CHECKED>(n, make_move_word(i, ahead, 0, MOVE_PAWN), quiet_scores[i][ahead],
                                       m.push >> i & 1);
                const int two = (ahead + m.forward) & 63;
                n = put_entry<CHECKED>(n, make_move_word(i, two, 0, MOVE_DOUBLE_PUSH | MOVE_PAWN),
                                       quiet_scores[i][two], m.double_push >> i & 1);
            }
        }
    }
    return n;
}

// Every pawn's entries by ascending square: White's pawns on the seventh
// rank come last, Black's on the second first. Without QUIET moves, only
// the pawns that take.
template <bool CHECKED, bool QUIET>
int put_all_pawn_entries(int n) {
    const PawnMoves m = pawn_moves<QUIET>();
    const uint64_t movers = QUIET ? m.pawns : m.left | m.right;
    const uint64_t ordinary = movers & ~m.last, promoting = movers & m.last;
    if (promoting == 0) return put_pawn_entries<CHECKED, QUIET, false>(n, m, ordinary);
    if (side_to_move == BLACK) n = put_pawn_entries<CHECKED, QUIET, true>(n, m, promoting);
    n = put_pawn_entries<CHECKED, QUIET, false>(n, m, ordinary);
    if (side_to_move == WHITE) n = put_pawn_entries<CHECKED, QUIET, true>(n, m, promoting);
    return n;
}

// A set of squares moved one step along a direction (left for a positive
// square difference, right for a negative one); what wraps round the board's
// edge is not removed.
constexpr uint64_t shifted(uint64_t squares, int difference) {
    return difference > 0 ? squares << difference : squares >> -difference;
}
constexpr int step_difference(Step step) { return step.rank * 8 + step.file; }

// The squares a step can start from without leaving the board.
constexpr uint64_t step_sources(Step step) {
    uint64_t sources = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank;
        if (f >= 0 && f < 8 && r >= 0 && r < 8) sources |= uint64_t(1) << sq;
    }
    return sources;
}

template <int D>
constexpr uint64_t QUEEN_STEP_SOURCES = step_sources(QUEEN_DIRECTIONS[D]);
template <int D>
constexpr uint64_t KNIGHT_STEP_SOURCES = step_sources(KNIGHT_DIRECTIONS[D]);

// The squares of `squares` whose step D (a queen direction) lands on
// `targets`.
template <int D>
constexpr uint64_t stepping_onto(uint64_t targets, uint64_t squares) {
    return squares & QUEEN_STEP_SOURCES<D> & shifted(targets, -step_difference(QUEEN_DIRECTIONS[D]));
}

// The squares from which a walk along queen direction D meets a square of
// `targets` before anything else, through `empty` squares: the targets
// spread backwards over the empty squares (a fill in three doubling steps),
// then one step back.
template <int D>
uint64_t walk_meets(uint64_t targets, uint64_t empty) {
    constexpr Step back{-QUEEN_DIRECTIONS[D].file, -QUEEN_DIRECTIONS[D].rank};
    constexpr int b = step_difference(back);
    uint64_t pass = empty & QUEEN_STEP_SOURCES<D>;  // squares the backward spread may enter
    uint64_t reached = targets;
    reached |= pass & shifted(reached, b);
    pass &= shifted(pass, b);
    reached |= pass & shifted(reached, 2 * b);
    pass &= shifted(pass, 2 * b);
    reached |= pass & shifted(reached, 4 * b);
    return stepping_onto<D>(reached, ~uint64_t(0));
}

// For each direction index of a piece's own rays (the knight's leaps; the
// king's, rook's and queen's queen directions; a bishop's diagonals as the
// queen's last four, which keeps their order), the pieces of the side to
// move other than pawns whose ray in that direction ends on a piece of the
// opponent; `any` is their union.
struct PieceCaptures {
    uint64_t by_direction[8];
    uint64_t any;
};

template <int... D>
PieceCaptures piece_captures(std::integer_sequence<int, D...>) {
    const uint64_t us = color_squares[side_to_move], them = color_squares[opponent];
    const uint64_t empty = color_squares[NO_COLOR];
    const uint64_t straight = (kind_squares[ROOK] | kind_squares[QUEEN]) & us;
    const uint64_t diagonal = (kind_squares[BISHOP] | kind_squares[QUEEN]) & us;
    const uint64_t knights = kind_squares[KNIGHT] & us, kings = kind_squares[KING] & us;
    PieceCaptures c;
    ((c.by_direction[D] = stepping_onto<D>(them, kings) |
                          (knights & KNIGHT_STEP_SOURCES<D> &
                           shifted(them, -step_difference(KNIGHT_DIRECTIONS[D])))),
     ...);
    if (straight) ((c.by_direction[D] |= D < 4 ? walk_meets<D>(them, empty) & straight : 0), ...);
    if (diagonal) ((c.by_direction[D] |= D >= 4 ? walk_meets<D>(them, empty) & diagonal : 0), ...);
    c.any = (c.by_direction[D] | ...);
    return c;
}

// The leaps of knights [0] and kings [1] from each square in table order;
// a leap off the board stays on its own square (which holds the piece, so
// that nothing is listed for it).
using LeapTable = std::array<std::array<std::array<int8_t, 8>, 64>, 2>;
constexpr LeapTable LEAPS = [] {
    LeapTable leaps{};
    for (int sq = 0; sq < 64; ++sq) {
        for (int d = 0; d < 8; ++d) {
            for (int king = 0; king < 2; ++king) {
                const Step step = king ? QUEEN_DIRECTIONS[d] : KNIGHT_DIRECTIONS[d];
                const int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank;
                leaps[king][sq][d] = int8_t(f >= 0 && f < 8 && r >= 0 && r < 8 ? square_of(f, r) : sq);
            }
        }
    }
    return leaps;
}();

// The captures of the piece on s (not a pawn) in the directions `dirs`
// (bits of its own direction indices), in table order: what a walk along
// each ray lists.
template <bool CHECKED>
[[gnu::always_inline]] inline int put_piece_entries(int n, int s, unsigned dirs, uint64_t occupied) {
    const int kind = board[s].kind;
    for (; dirs; dirs &= dirs - 1) {
        const int d = __builtin_ctz(dirs);
        // A knight's capture is its leap; anything else takes the first
        // piece on the queen ray (a king's is next to it): the lowest square
        // of the ray's pieces for rays 0, 2, 4 and 5, else the highest. Both
        // are worked out and one is picked, rather than a branch on d.
        const uint64_t on_ray = ray_squares[d][s] & occupied;
        const int lowest = __builtin_ctzll(on_ray | uint64_t(1) << 63), highest = 63 - __builtin_clzll(on_ray | 1);
        const int blocker = (0x35 >> d & 1) ? lowest : highest;
        const int t = kind == KNIGHT ? int(LEAPS[0][s][d]) : blocker;
        n = put_entry<CHECKED>(n, make_move_word(s, t, 0, MOVE_CAPTURE), capture_score(board[t].kind, kind), true);
    }
    return n;
}

template <bool CHECKED>
int put_piece_captures(int n) {
    const PieceCaptures c = piece_captures(std::make_integer_sequence<int, 8>{});
    const uint64_t occupied = ~color_squares[NO_COLOR];
    // By ascending square, each piece's directions in table order.
    for (uint64_t pieces = c.any; pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        unsigned dirs = 0;
        for (int d = 0; d < 8; ++d) dirs |= unsigned(c.by_direction[d] >> s & 1) << d;
        n = put_piece_entries<CHECKED>(n, s, dirs, occupied);
    }
    return n;
}

#if SORRELGRANGE_X86_KERNELS
// The same with 256-bit vectors, four directions to a vector: directions
// 0, 2, 4 and 5 (east, north, north-east, north-west; the knight's leaps
// of those indices) all step to higher squares, so that every set of theirs
// moves by right shifts (the captures looked for backwards from the
// targets), and directions 1, 3, 6 and 7 all by left shifts.
constexpr int UP_DIRECTIONS[4] = {0, 2, 4, 5}, DOWN_DIRECTIONS[4] = {1, 3, 6, 7};

struct VectorLanes {
    alignas(32) uint64_t step[4], knight_step[4], step_sources[4], knight_sources[4];
};
constexpr VectorLanes vector_lanes(const int (&dirs)[4]) {
    VectorLanes v{};
    for (int j = 0; j < 4; ++j) {
        const int q = step_difference(QUEEN_DIRECTIONS[dirs[j]]), k = step_difference(KNIGHT_DIRECTIONS[dirs[j]]);
        v.step[j] = uint64_t(q < 0 ? -q : q);
        v.knight_step[j] = uint64_t(k < 0 ? -k : k);
        v.step_sources[j] = step_sources(QUEEN_DIRECTIONS[dirs[j]]);
        v.knight_sources[j] = step_sources(KNIGHT_DIRECTIONS[dirs[j]]);
    }
    return v;
}
constexpr VectorLanes UP_LANES = vector_lanes(UP_DIRECTIONS), DOWN_LANES = vector_lanes(DOWN_DIRECTIONS);

// The direction bits of a vector's four lanes (a mask of movemask_pd).
constexpr std::array<uint8_t, 16> lane_bits(const int (&dirs)[4]) {
    std::array<uint8_t, 16> bits{};
    for (int m = 0; m < 16; ++m)
        for (int j = 0; j < 4; ++j)
            if (m >> j & 1) bits[m] |= uint8_t(1 << dirs[j]);
    return bits;
}
constexpr std::array<uint8_t, 16> UP_BITS = lane_bits(UP_DIRECTIONS), DOWN_BITS = lane_bits(DOWN_DIRECTIONS);

// Each lane of x shifted by its lane of `by`: right for UP, else left.
template <bool UP>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shift_lanes(__m256i x, __m256i by) {
    return UP ? _mm256_srlv_epi64(x, by) : _mm256_sllv_epi64(x, by);
}

// piece_captures for the four directions of one vector; UP shifts right.
template <bool UP>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i vector_captures_of(const VectorLanes& lanes, __m256i them,
                                                                              __m256i empty, __m256i sliders,
                                                                              __m256i knights, __m256i kings) {
    constexpr auto shift = shift_lanes<UP>;
    const __m256i step = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.step));
    const __m256i sources = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.step_sources));
    const __m256i step2 = _mm256_add_epi64(step, step), step4 = _mm256_add_epi64(step2, step2);
    __m256i pass = _mm256_and_si256(empty, sources), reached = them;
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step)));
    pass = _mm256_and_si256(pass, shift(pass, step));
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step2)));
    pass = _mm256_and_si256(pass, shift(pass, step2));
    reached = _mm256_or_si256(reached, _mm256_and_si256(pass, shift(reached, step4)));
    const __m256i slide = _mm256_and_si256(shift(reached, step), sliders);
    const __m256i king = _mm256_and_si256(shift(them, step), kings);
    const __m256i leap = _mm256_and_si256(
        shift(them, _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.knight_step))),
        _mm256_and_si256(knights, _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.knight_sources))));
    return _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(slide, king), sources), leap);
}

template <bool CHECKED>
[[gnu::target("avx2")]] int put_piece_captures_vector(int n) {
    const uint64_t us = color_squares[side_to_move];
    const uint64_t straight = (kind_squares[ROOK] | kind_squares[QUEEN]) & us;
    const uint64_t diagonal = (kind_squares[BISHOP] | kind_squares[QUEEN]) & us;
    const __m256i them = _mm256_set1_epi64x(int64_t(color_squares[opponent]));
    const __m256i empty = _mm256_set1_epi64x(int64_t(color_squares[NO_COLOR]));
    // Lanes: two straight directions, then two diagonal ones.
    const __m256i sliders = _mm256_setr_epi64x(int64_t(straight), int64_t(straight), int64_t(diagonal), int64_t(diagonal));
    const __m256i knights = _mm256_set1_epi64x(int64_t(kind_squares[KNIGHT] & us));
    const __m256i kings = _mm256_set1_epi64x(int64_t(kind_squares[KING] & us));
    const __m256i up = vector_captures_of<true>(UP_LANES, them, empty, sliders, knights, kings);
    const __m256i down = vector_captures_of<false>(DOWN_LANES, them, empty, sliders, knights, kings);
    const __m256i both = _mm256_or_si256(up, down);
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    const uint64_t any = uint64_t(_mm_cvtsi128_si64(half)) | uint64_t(_mm_extract_epi64(half, 1));
    const uint64_t occupied = ~color_squares[NO_COLOR];
    for (uint64_t pieces = any; pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        // Bit s of each lane to the lane's top, where movemask_pd finds it.
        const __m256i to_top = _mm256_set1_epi64x(63 - s);
        const int up_mask = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(up, to_top)));
        const int down_mask = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_sllv_epi64(down, to_top)));
        n = put_piece_entries<CHECKED>(n, s, unsigned(UP_BITS[up_mask] | DOWN_BITS[down_mask]), occupied);
    }
    return n;
}
#endif

template <bool CHECKED>
int put_captures(int n) {
    n = put_all_pawn_entries<CHECKED, false>(n);
#if SORRELGRANGE_X86_KERNELS
    n = util::cpu::features.avx2 ? put_piece_captures_vector<CHECKED>(n) : put_piece_captures<CHECKED>(n);
#else
    n = put_piece_captures<CHECKED>(n);
#endif
    return put_en_passant<CHECKED>(n);
}

// The squares strictly between two squares of one line, counted.
constexpr std::array<std::array<uint8_t, 64>, 64> SQUARES_BETWEEN = [] {
    std::array<std::array<uint8_t, 64>, 64> between{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            const int df = file_of(a) > file_of(b) ? file_of(a) - file_of(b) : file_of(b) - file_of(a);
            const int dr = rank_of(a) > rank_of(b) ? rank_of(a) - rank_of(b) : rank_of(b) - rank_of(a);
            between[a][b] = uint8_t(df > dr ? df - 1 : (dr > 0 ? dr - 1 : 0));
        }
    }
    return between;
}();

// The last square of each queen ray [direction][square] as a set: the
// square on the board's edge, or the square itself for a ray of no squares.
constexpr std::array<std::array<uint64_t, 64>, 8> RAY_ENDS = [] {
    std::array<std::array<uint64_t, 64>, 8> ends{};
    for (int d = 0; d < 8; ++d) {
        for (int sq = 0; sq < 64; ++sq) {
            const Step step = QUEEN_DIRECTIONS[d];
            int last = sq;
            for (int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += step.file, r += step.rank)
                last = square_of(f, r);
            ends[d][sq] = uint64_t(1) << last;
        }
    }
    return ends;
}();

// The most entries the pieces other than pawns can list: a queen's 27 moves
// from each square, with the two castles.
constexpr int PIECE_LIST_LIMIT = 64 * 27 + 2;

// Pieces other than pawns of the side to move, by ascending square.
uint64_t ray_pieces() { return color_squares[side_to_move] & ~(kind_squares[EMPTY] | kind_squares[PAWN]); }

// One ray D of the slider on s, outwards: the quiet moves to the empty
// squares, then the capture when the ray ends on a piece of the opponent.
// The ray ends at its first occupied square or its last square, found from
// the sets of squares.
template <bool CHECKED, int D>
[[gnu::always_inline]] inline int put_ray(int n, int s, int kind, uint64_t occupied, uint64_t them) {
    constexpr bool TOWARDS_HIGHER = D == 0 || D == 2 || D == 4 || D == 5;
    const uint64_t stops = (ray_squares[D][s] & occupied) | RAY_ENDS[D][s];
    const int end = TOWARDS_HIGHER ? __builtin_ctzll(stops) : 63 - __builtin_clzll(stops);
    const int quiet = SQUARES_BETWEEN[s][end] + int(~occupied >> end & 1);
    const auto& ray = ray_table[QUEEN - KNIGHT][s][D];
    const QuietOrderTable& quiet_scores = *quiet_order_scores;
    for (int k = 0; k < quiet; ++k) {
        const int t = ray[k];
        n = put_entry<CHECKED>(n, make_move_word(s, t, 0, 0), quiet_scores[s][t], true);
    }
    return put_entry<CHECKED>(n, make_move_word(s, end, 0, MOVE_CAPTURE), capture_score(board[end].kind, kind),
                              them >> end & 1);
}

template <bool CHECKED, int... D>
[[gnu::always_inline]] inline int put_rays(int n, int s, int kind, uint64_t occupied, uint64_t them,
                                           std::integer_sequence<int, D...>) {
    ((n = put_ray<CHECKED, D>(n, s, kind, occupied, them)), ...);
    return n;
}

// Every ray of every piece of the side to move other than pawns, by
// ascending square and in table order (a bishop's rays are the queen's last
// four, a rook's its first four), outwards.
template <bool CHECKED>
int put_piece_moves(int n) {
    const QuietOrderTable& quiet_scores = *quiet_order_scores;
    const uint64_t them = color_squares[opponent], occupied = ~color_squares[NO_COLOR];
    const int us = side_to_move, opp = opponent;
    for (uint64_t pieces = ray_pieces(); pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        const int kind = board[s].kind;
        switch (kind) {
            case BISHOP:
                n = put_rays<CHECKED>(n, s, kind, occupied, them, std::integer_sequence<int, 4, 5, 6, 7>{});
                break;
            case ROOK:
                n = put_rays<CHECKED>(n, s, kind, occupied, them, std::integer_sequence<int, 0, 1, 2, 3>{});
                break;
            case QUEEN: n = put_rays<CHECKED>(n, s, kind, occupied, them, std::make_integer_sequence<int, 8>{}); break;
            default:  // a knight or a king: one leap per direction
                for (const int8_t t : LEAPS[kind == KING][s]) {
                    const BoardCell cell = board[t];
                    if (cell.color == us) continue;
                    if (cell.color == opp)
                        n = put_entry<CHECKED>(n, make_move_word(s, t, 0, MOVE_CAPTURE), capture_score(cell.kind, kind),
                                               true);
                    else
                        n = put_entry<CHECKED>(n, make_move_word(s, t, 0, 0), quiet_scores[s][t], true);
                }
        }
    }
    return n;
}

void begin_list() {
    const int p = list_ply();
    ply_list_end[p] = ply_list_start[p];
}

void end_list() {
    const int p = list_ply();
    ply_list_start[p + 1] = ply_list_end[p];
}

}  // namespace

void add_move(int from, int to, int flags) {
    const int p = list_ply();
    int i = ply_list_end[p];
    const bool promotes =
        (flags & MOVE_PAWN) && ((to > 55 && side_to_move == WHITE) || (to < 8 && side_to_move == BLACK));
    if (promotes) {
        if (i + 4 > MOVE_STACK_SIZE) return;
        for (int kind = KNIGHT; kind <= QUEEN; ++kind, ++i)
            move_stack[i] = {make_move_word(from, to, kind, flags | MOVE_PROMOTION), PROMOTION_ORDER_BASE + kind};
        ply_list_end[p] = i;
        return;
    }
    if (i + 1 > MOVE_STACK_SIZE) return;
    const int64_t score = (flags & MOVE_CAPTURE) ? CAPTURE_ORDER_BASE + 10 * board[to].kind - board[from].kind
                                                 : int64_t((*quiet_order_scores)[from][to]);
    move_stack[i] = {make_move_word(from, to, 0, flags), score};
    ply_list_end[p] = i + 1;
}

void generate_pawn_moves() {
    const int p = list_ply();
    int n = ply_list_end[p];
    // A pawn has at most twelve entries (four promotions on each of three
    // squares), with the two of en passant.
    constexpr int PAWN_LIST_LIMIT = 64 * 12 + 2;
    n = n + PAWN_LIST_LIMIT < MOVE_STACK_SIZE ? put_en_passant<false>(put_all_pawn_entries<false, true>(n))
                                              : put_en_passant<true>(put_all_pawn_entries<true, true>(n));
    ply_list_end[p] = n;
}

void generate_piece_moves() {
    const int p = list_ply();
    const int n = ply_list_end[p];
    ply_list_end[p] = n + PIECE_LIST_LIMIT < MOVE_STACK_SIZE ? put_piece_moves<false>(n) : put_piece_moves<true>(n);
    if (side_to_move == WHITE) {
        if (castle_rights & CASTLE_WK) add_move(4, 6, MOVE_CASTLE);
        if (castle_rights & CASTLE_WQ) add_move(4, 2, MOVE_CASTLE);
    } else {
        if (castle_rights & CASTLE_BK) add_move(60, 62, MOVE_CASTLE);
        if (castle_rights & CASTLE_BQ) add_move(60, 58, MOVE_CASTLE);
    }
}

void generate_moves() {
    begin_list();
    generate_pawn_moves();
    generate_piece_moves();
    end_list();
}

MoveWord generated_move(int from, int to, int promotion) {
    if (!on_board(from) || !on_board(to)) return 0;
    const int us = side_to_move, them = other(us);
    const BoardCell piece = board[from];
    // The entry add_move writes for a pawn's move, a promotion by kind.
    auto pawn_entry = [&](int flags) {
        const bool promotes = (to > 55 && us == WHITE) || (to < 8 && us == BLACK);
        return promotes ? make_move_word(from, to, promotion, flags | MOVE_PROMOTION) : make_move_word(from, to, 0, flags);
    };
    if (piece.color == us && piece.kind == PAWN) {
        // generate_pawn_moves: captures, the push, the double push ...
        if (movable_pawns() >> from & 1) {
            const int forward = us == WHITE ? 8 : -8;
            if (file_of(from) > 0 && to == from + forward - 1 && board[to].color == them)
                return pawn_entry(MOVE_CAPTURE | MOVE_PAWN);
            if (file_of(from) < 7 && to == from + forward + 1 && board[to].color == them)
                return pawn_entry(MOVE_CAPTURE | MOVE_PAWN);
            if (board[from + forward].color == NO_COLOR) {
                if (to == from + forward) return pawn_entry(MOVE_PAWN);
                const bool home = us == WHITE ? (from >= 8 && from <= 15) : (from >= 48 && from <= 55);
                if (home && to == from + 2 * forward && board[to].color == NO_COLOR)
                    return make_move_word(from, to, 0, MOVE_DOUBLE_PUSH | MOVE_PAWN);
            }
        }
        // ... and en passant, as add_en_passant offers it.
        const int e = ep_square;
        const bool white = us == WHITE;
        if (to == e && (white ? e >= 40 && e <= 47 : e >= 16 && e <= 23) && cell_empty(e)) {
            const BoardCell passed = board[white ? e - 8 : e + 8];
            const int left = white ? e - 9 : e + 7, right = white ? e - 7 : e + 9;
            if (passed.kind == PAWN && passed.color == them &&
                ((file_of(e) > 0 && from == left) || (file_of(e) < 7 && from == right)))
                return make_move_word(from, to, 0, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
        }
        return 0;
    }
    if (piece.color == us && piece.kind != EMPTY) {
        // add_piece_rays: outwards along each ray to the first piece.
        const auto& rays = ray_table[piece.kind - KNIGHT][from];
        for (int d = 0; d < RAY_DIRECTIONS[piece.kind]; ++d) {
            for (int8_t t : rays[d]) {
                if (t == OFF_BOARD || board[t].color == us) break;
                if (t == to) return make_move_word(from, to, 0, board[t].color == them ? MOVE_CAPTURE : 0);
                if (board[t].color == them) break;
            }
        }
    }
    // Castles come last, listed on the rights alone.
    struct Castle {
        int right, from, to;
    };
    constexpr Castle CASTLES[2][2] = {{{CASTLE_WK, 4, 6}, {CASTLE_WQ, 4, 2}}, {{CASTLE_BK, 60, 62}, {CASTLE_BQ, 60, 58}}};
    for (const Castle& c : CASTLES[us])
        if ((castle_rights & c.right) && from == c.from && to == c.to) return make_move_word(from, to, 0, MOVE_CASTLE);
    return 0;
}

void generate_captures() {
    // begin_list and end_list, with the ply worked out once.
    const int p = list_ply();
    const int n = ply_list_start[p];
    const int end = n + CAPTURE_LIST_LIMIT < MOVE_STACK_SIZE ? put_captures<false>(n) : put_captures<true>(n);
    ply_list_end[p] = end;
    ply_list_start[p + 1] = end;
}

}  // namespace core
