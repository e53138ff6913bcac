#include "core/movegen.h"

#include <utility>

#include "core/attacks.h"
#include "core/movegen_entries.h"
#include "util/bits.h"
#include "util/cpu.h"

namespace core {

namespace {
constexpr QuietOrderTable NO_QUIET_ORDER{};
}
const QuietOrderTable* quiet_order_scores = &NO_QUIET_ORDER;

void set_quiet_order(const QuietOrderTable& scores) { quiet_order_scores = &scores; }

namespace {

using namespace gen;

int list_ply() { return search_ply < 0 ? 0 : (search_ply > MAX_PLY - 1 ? MAX_PLY - 1 : search_ply); }

// The most entries one list of captures can hold: eight per piece (four
// promotions on each of a pawn's two diagonals, a ray's capture for the
// others) and two en-passant captures. Below that many free places the
// list is written without a room check per entry, and an entry may be
// written one place ahead of the list's end before it is known whether it
// belongs there.
constexpr int CAPTURE_LIST_LIMIT = 64 * 8 + 2;

// The four promotions of one pawn move, knight to queen, or none of them
// when they do not all fit.
template <bool CHECKED>
inline int put_promotions(int n, int from, int to, int flags) {
    if (CHECKED && n + 4 > MOVE_STACK_SIZE) return n;
    for (int kind = KNIGHT; kind <= QUEEN; ++kind)
        move_stack[n++] = {make_move_word(from, to, kind, flags | MOVE_PROMOTION), PROMOTION_ORDER_BASE + kind};
    return n;
}

// En-passant captures onto ep_square, where en_passant_open.
template <bool CHECKED>
int put_en_passant(int n) {
    if (!en_passant_open()) return n;
    constexpr int flags = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
    for (uint64_t takers = en_passant_pawns(); takers; takers &= takers - 1)
        n = put_entry<CHECKED>(n, make_move_word(util::lsb(takers), ep_square, 0, flags), capture_score(EMPTY, PAWN),
                               true);
    return n;
}

// Pawns of the side to move that have a square ahead on the board: a pawn
// on its own last rank (only from edits or FEN text) has nowhere to go.
uint64_t movable_pawns() {
    return kind_squares[PAWN] & color_squares[side_to_move] & ~promotion_rank(side_to_move);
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
    m.forward = pawn_step(side_to_move);
    m.left = pawns_capturing_onto(side_to_move, TOWARDS_A_FILE, m.pawns, them);
    m.right = pawns_capturing_onto(side_to_move, TOWARDS_H_FILE, m.pawns, them);
    m.last = last_step_rank(side_to_move);
    if constexpr (QUIET) {
        m.push = pawns_pushing_onto(side_to_move, m.pawns, empty);
        m.double_push = pawns_pushing_onto(side_to_move, m.push & pawn_home_rank(side_to_move),
                                           pawns_pushing_onto(side_to_move, ~uint64_t(0), empty));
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
        const int i = util::lsb(pawns);
        // Squares off the board here belong to moves that are not listed;
        // & 63 keeps their reads on the board.
        const int ahead = i + m.forward;
        const int left = (ahead + TOWARDS_A_FILE) & 63, right = (ahead + TOWARDS_H_FILE) & 63;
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
    if (straight) ((c.by_direction[D] |= straight_direction(D) ? walk_meets<D>(them, empty) & straight : 0), ...);
    if (diagonal) ((c.by_direction[D] |= !straight_direction(D) ? walk_meets<D>(them, empty) & diagonal : 0), ...);
    c.any = (c.by_direction[D] | ...);
    return c;
}

template <bool CHECKED>
int put_piece_captures(int n) {
    const PieceCaptures c = piece_captures(std::make_integer_sequence<int, 8>{});
    const uint64_t occupied = ~color_squares[NO_COLOR];
    // By ascending square, each piece's directions in table order.
    for (uint64_t pieces = c.any; pieces; pieces &= pieces - 1) {
        const int s = util::lsb(pieces);
        unsigned dirs = 0;
        for (int d = 0; d < 8; ++d) dirs |= unsigned(c.by_direction[d] >> s & 1) << d;
        n = put_piece_entries<CHECKED>(n, s, dirs, occupied);
    }
    return n;
}

template <bool CHECKED>
int put_captures(int n) {
    n = put_all_pawn_entries<CHECKED, false>(n);
#if SORRELGRANGE_X86_KERNELS
    n = util::cpu::features.avx2 ? put_piece_captures_avx2<CHECKED>(n) : put_piece_captures<CHECKED>(n);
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
            for (int f = file_of(sq) + step.file, r = rank_of(sq) + step.rank; on_board(f, r);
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
    constexpr bool TOWARDS_HIGHER = runs_towards_higher(D);
    const uint64_t stops = (ray_squares[D][s] & occupied) | RAY_ENDS[D][s];
    const int end = TOWARDS_HIGHER ? util::lsb(stops) : util::msb(stops);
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

// The directions FIRST .. FIRST + LINE_DIRECTIONS - 1 as a sequence.
constexpr auto LINES = std::make_integer_sequence<int, LINE_DIRECTIONS>{};
template <int FIRST, int... I>
constexpr std::integer_sequence<int, FIRST + I...> line_directions(std::integer_sequence<int, I...>) {
    return {};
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
        const int s = util::lsb(pieces);
        const int kind = board[s].kind;
        switch (kind) {
            case BISHOP:
                n = put_rays<CHECKED>(n, s, kind, occupied, them, line_directions<FIRST_DIAGONAL>(LINES));
                break;
            case ROOK: n = put_rays<CHECKED>(n, s, kind, occupied, them, line_directions<FIRST_STRAIGHT>(LINES)); break;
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
    const bool promotes = (flags & MOVE_PAWN) && promotes_on(side_to_move, to);
    if (promotes) {
        ply_list_end[p] = put_promotions<true>(i, from, to, flags);
        return;
    }
    if (i + 1 > MOVE_STACK_SIZE) return;
    const int64_t score = (flags & MOVE_CAPTURE) ? capture_score(board[to].kind, board[from].kind)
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
    // The castles on the rights alone: making one tests the rest.
    const CastleRule* castles = castles_of(side_to_move);
    for (int i = 0; i < CASTLES_PER_SIDE; ++i)
        if (castle_rights & castles[i].right) add_move(castles[i].king_from, castles[i].king_to, MOVE_CASTLE);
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
        return promotes_on(us, to) ? make_move_word(from, to, promotion, flags | MOVE_PROMOTION)
                                   : make_move_word(from, to, 0, flags);
    };
    if (piece.color == us && piece.kind == PAWN) {
        // generate_pawn_moves: captures, the push, the double push ...
        if (movable_pawns() >> from & 1) {
            const int forward = pawn_step(us);
            for (const int side : PAWN_SIDES)
                if (pawn_capture_on_board(side, from) && to == from + pawn_capture_step(us, side) &&
                    board[to].color == them)
                    return pawn_entry(MOVE_CAPTURE | MOVE_PAWN);
            if (board[from + forward].color == NO_COLOR) {
                if (to == from + forward) return pawn_entry(MOVE_PAWN);
                const bool home = pawn_home_rank(us) >> from & 1;
                if (home && to == from + 2 * forward && board[to].color == NO_COLOR)
                    return make_move_word(from, to, 0, MOVE_DOUBLE_PUSH | MOVE_PAWN);
            }
        }
        // ... and en passant, as put_en_passant lists it.
        if (to == ep_square && en_passant_open() && (en_passant_takers(us, ep_square) >> from & 1))
            return make_move_word(from, to, 0, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
        return 0;
    }
    if (piece.color == us && piece.kind != EMPTY) {
        // put_piece_moves: outwards along each ray to the first piece.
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
    const CastleRule* castles = castles_of(us);
    for (int i = 0; i < CASTLES_PER_SIDE; ++i) {
        const CastleRule& c = castles[i];
        if ((castle_rights & c.right) && from == c.king_from && to == c.king_to)
            return make_move_word(from, to, 0, MOVE_CASTLE);
    }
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
