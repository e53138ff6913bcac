#include "core/perft.h"

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"

namespace core {

namespace {

constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;

// The squares a slider on s reaches along directions first .. first + 3,
// up to and including the first occupied square of each.
uint64_t slider_reach(int s, int first, uint64_t occupied) {
    uint64_t reach = 0;
    for (int d = first; d < first + 4; ++d) {
        const int b = first_blocker(d, s, occupied);
        reach |= b == NO_SQUARE ? ray_squares[d][s] : ray_squares[d][s] & ~ray_squares[d][b];
    }
    return reach;
}

// What the generator lists for the piece on s (not a pawn), as the set of
// destination squares: its rays up to the first own piece, the first other
// piece included.
uint64_t piece_targets(int s, int kind, uint64_t own, uint64_t occupied) {
    uint64_t reach = 0;
    switch (kind) {
        case KNIGHT: reach = knight_reach[s]; break;
        case KING: reach = king_reach[s]; break;
        case BISHOP: reach = slider_reach(s, 4, occupied); break;
        case ROOK: reach = slider_reach(s, 0, occupied); break;
        default: reach = slider_reach(s, 0, occupied) | slider_reach(s, 4, occupied); break;
    }
    return reach & ~own;
}

inline int count_bits(uint64_t b) { return __builtin_popcountll(b); }

// The legal moves of the position, counted without listing them: the
// number of generated moves that is_legal accepts. A move of a piece other
// than the king, from a square on no line between the king and a slider,
// needs no test out of check; the king's moves, castles, en passant and
// the moves of pieces on those lines are asked of is_legal one by one.
// The side to move has exactly one king and is not in check. Built twice,
// picked when the program starts: with the processor's population count
// where it has one, and for any x86-64 (or other) processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::target_clones("popcnt", "default")]]
#endif
uint64_t count_legal_moves(const LegalityTest& t) {
    const int us = side_to_move, them = other(us);
    const uint64_t own = color_squares[us], enemy = color_squares[them];
    const uint64_t empty = color_squares[NO_COLOR], occupied = ~empty;
    const uint64_t free_pieces = ~t.exposing;
    uint64_t count = 0;
    auto ask = [&](int from, int to, int flags) { return uint64_t(is_legal(t, make_move_word(from, to, 0, flags))); };

    // Pieces other than pawns.
    for (uint64_t pieces = own & ~(kind_squares[PAWN] | kind_squares[EMPTY]); pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        const int kind = board[s].kind;
        const uint64_t targets = piece_targets(s, kind, own, occupied);
        if (kind != KING && (free_pieces >> s & 1)) {
            count += count_bits(targets);
            continue;
        }
        for (uint64_t b = targets; b; b &= b - 1) {
            const int to = __builtin_ctzll(b);
            count += ask(s, to, (enemy >> to & 1) ? MOVE_CAPTURE : 0);
        }
    }
    if (us == WHITE) {
        if (castle_rights & CASTLE_WK) count += ask(4, 6, MOVE_CASTLE);
        if (castle_rights & CASTLE_WQ) count += ask(4, 2, MOVE_CASTLE);
    } else {
        if (castle_rights & CASTLE_BK) count += ask(60, 62, MOVE_CASTLE);
        if (castle_rights & CASTLE_BQ) count += ask(60, 58, MOVE_CASTLE);
    }

    // Pawns with a square ahead on the board: pushes, double pushes from the
    // home rank and diagonal captures, four moves for each one that reaches
    // the last rank.
    const bool white = us == WHITE;
    const uint64_t pawns = kind_squares[PAWN] & own & (white ? ~uint64_t(0) >> 8 : ~uint64_t(0) << 8);
    const uint64_t last_rank = white ? uint64_t(0xFF) << 56 : uint64_t(0xFF);
    auto forward = [white](uint64_t b, int n) { return white ? b << n : b >> n; };
    auto add_set = [&](uint64_t to_squares) {
        count += count_bits(to_squares & ~last_rank) + 4 * uint64_t(count_bits(to_squares & last_rank));
    };
    const uint64_t free_pawns = pawns & free_pieces;
    const uint64_t pushed = forward(free_pawns, 8) & empty;
    add_set(pushed);
    add_set(forward(pushed & (white ? uint64_t(0xFF) << 16 : uint64_t(0xFF) << 40), 8) & empty);
    add_set(white ? ((free_pawns & ~FILE_A) << 7) & enemy : ((free_pawns & ~FILE_A) >> 9) & enemy);
    add_set(white ? ((free_pawns & ~FILE_H) << 9) & enemy : ((free_pawns & ~FILE_H) >> 7) & enemy);
    const int ahead = white ? 8 : -8;
    for (uint64_t b = pawns & t.exposing; b; b &= b - 1) {
        const int s = __builtin_ctzll(b);
        const int weight = (white ? s + ahead > 55 : s + ahead < 8) ? 4 : 1;  // a promotion is four moves
        if (file_of(s) > 0 && (enemy >> (s + ahead - 1) & 1)) count += weight * ask(s, s + ahead - 1, MOVE_CAPTURE);
        if (file_of(s) < 7 && (enemy >> (s + ahead + 1) & 1)) count += weight * ask(s, s + ahead + 1, MOVE_CAPTURE);
        if (!(empty >> (s + ahead) & 1)) continue;
        count += weight * ask(s, s + ahead, MOVE_PAWN);
        const bool home = white ? (s >= 8 && s <= 15) : (s >= 48 && s <= 55);
        if (home && (empty >> (s + 2 * ahead) & 1)) count += ask(s, s + 2 * ahead, MOVE_DOUBLE_PUSH | MOVE_PAWN);
    }

    // En passant, where the generator offers it.
    const int e = ep_square;
    const int passed = white ? e - 8 : e + 8;
    if ((white ? e >= 40 && e <= 47 : e >= 16 && e <= 23) && cell_empty(e) && board[passed].kind == PAWN &&
        board[passed].color == them) {
        const int left = white ? e - 9 : e + 7, right = white ? e - 7 : e + 9;
        constexpr int EP = MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN;
        if (file_of(e) > 0 && board[left].kind == PAWN && board[left].color == us) count += ask(left, e, EP);
        if (file_of(e) < 7 && board[right].kind == PAWN && board[right].color == us) count += ask(right, e, EP);
    }
    return count;
}

}  // namespace

uint64_t perft(int depth) {
    if (depth == 0) return 1;
    // The last ply is counted, not made, when the legality test can answer;
    // out of check without listing the moves (far from the end of the
    // move stack, where the generator would start dropping moves).
    if (depth == 1 && piece_counts[side_to_move][KING] == 1 && game_ply < UNDO_CAPACITY) {
        const LegalityTest test = legality_test();
        if (!test.in_check && search_ply < MAX_PLY - 1 && ply_list_start[search_ply] < MOVE_STACK_SIZE - 4096)
            return count_legal_moves(test);
    }
    generate_moves();
    const int p = search_ply;
    uint64_t nodes = 0;
    if (depth == 1 && piece_counts[side_to_move][KING] == 1) {
        const LegalityTest test = legality_test();
        for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) nodes += is_legal(test, move_stack[i].move);
        return nodes;
    }
    // The moves are made with the pins of the position at hand: most need
    // no attack test.
    const LegalityTest test = making_test();
    for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) {
        if (!apply_generated_move(test, move_stack[i].move)) continue;
        nodes += perft(depth - 1);
        retract_move();
    }
    return nodes;
}

}  // namespace core
