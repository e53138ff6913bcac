#include "core/movegen.h"

#include "core/attacks.h"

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

// En-passant captures onto ep_square, trusted only on the rank a double push
// leaves it on.
void add_en_passant() {
    const int e = ep_square;
    // Only over an empty square, with the pawn that passed it behind: FEN
    // text and board edits can name an ep_square without either, and taking
    // such a move back would conjure a pawn or lose a piece.
    if (side_to_move == WHITE) {
        if (e < 40 || e > 47) return;
        if (!cell_empty(e) || board[e - 8].kind != PAWN || board[e - 8].color != BLACK) return;
        if (file_of(e) > 0 && board[e - 9].kind == PAWN && board[e - 9].color == WHITE)
            add_move(e - 9, e, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
        if (file_of(e) < 7 && board[e - 7].kind == PAWN && board[e - 7].color == WHITE)
            add_move(e - 7, e, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
    } else {
        if (e < 16 || e > 23) return;
        if (!cell_empty(e) || board[e + 8].kind != PAWN || board[e + 8].color != WHITE) return;
        if (file_of(e) > 0 && board[e + 7].kind == PAWN && board[e + 7].color == BLACK)
            add_move(e + 7, e, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
        if (file_of(e) < 7 && board[e + 9].kind == PAWN && board[e + 9].color == BLACK)
            add_move(e + 9, e, MOVE_CAPTURE | MOVE_EN_PASSANT | MOVE_PAWN);
    }
}

// What add_move writes for a pawn's move from `from`, at the list's end `n`
// (kept in the caller's local): four promotions, or one entry.
inline int put_pawn_move(int n, int from, int to, int flags, bool promotes) {
    if (promotes) {
        if (n + 4 > MOVE_STACK_SIZE) return n;
        for (int kind = KNIGHT; kind <= QUEEN; ++kind)
            move_stack[n++] = {make_move_word(from, to, kind, flags | MOVE_PROMOTION), PROMOTION_ORDER_BASE + kind};
        return n;
    }
    if (n + 1 > MOVE_STACK_SIZE) return n;
    const int64_t score = (flags & MOVE_CAPTURE) ? CAPTURE_ORDER_BASE + 10 * board[to].kind - PAWN
                                                 : int64_t((*quiet_order_scores)[from][to]);
    move_stack[n] = {make_move_word(from, to, 0, flags), score};
    return n + 1;
}

// A pawn whose moves all reach its last rank: White's on the seventh,
// Black's on the second.
inline bool on_promotion_rank(int i) { return side_to_move == WHITE ? i >= 48 : i < 16; }

// The pawn on i takes towards the a-file, then towards the h-file.
inline int put_pawn_captures(int n, int i) {
    const int them = other(side_to_move);
    const int forward = side_to_move == WHITE ? 8 : -8;
    const bool promotes = on_promotion_rank(i);
    if (file_of(i) > 0 && board[i + forward - 1].color == them)
        n = put_pawn_move(n, i, i + forward - 1, MOVE_CAPTURE | MOVE_PAWN, promotes);
    if (file_of(i) < 7 && board[i + forward + 1].color == them)
        n = put_pawn_move(n, i, i + forward + 1, MOVE_CAPTURE | MOVE_PAWN, promotes);
    return n;
}

// Pawns of the side to move that have a square ahead on the board: a pawn
// on its own last rank (only from edits or FEN text) has nowhere to go.
uint64_t movable_pawns() {
    constexpr uint64_t BELOW_RANK_8 = ~uint64_t(0) >> 8, ABOVE_RANK_1 = ~uint64_t(0) << 8;
    return kind_squares[PAWN] & color_squares[side_to_move] & (side_to_move == WHITE ? BELOW_RANK_8 : ABOVE_RANK_1);
}

// The pawns of the side to move that have something to take diagonally
// (en passant aside), as put_pawn_captures looks for them.
uint64_t capturing_pawns() {
    constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
    const uint64_t targets = color_squares[other(side_to_move)];
    const uint64_t reach = side_to_move == WHITE ? ((targets >> 7) & ~FILE_A) | ((targets >> 9) & ~FILE_H)
                                                 : ((targets << 9) & ~FILE_A) | ((targets << 7) & ~FILE_H);
    return movable_pawns() & reach;
}

// A capture by a piece other than a pawn (so never a promotion): what
// add_move(from, to, MOVE_CAPTURE) writes.
inline void add_piece_capture(int from, int to) {
    const int p = list_ply();
    const int i = ply_list_end[p];
    if (i + 1 > MOVE_STACK_SIZE) return;
    move_stack[i] = {make_move_word(from, to, 0, MOVE_CAPTURE),
                     CAPTURE_ORDER_BASE + 10 * board[to].kind - board[from].kind};
    ply_list_end[p] = i + 1;
}

// Pieces other than pawns of the side to move, by ascending square.
uint64_t ray_pieces() { return color_squares[side_to_move] & ~(kind_squares[EMPTY] | kind_squares[PAWN]); }

// Every ray of every piece of the side to move, by ascending square and in
// table order, outwards: the quiet moves to empty squares, then at most one
// capture.
void add_piece_rays() {
    // What add_move writes for these moves (no promotions among them), with
    // the list's end kept in a local.
    const int p = list_ply();
    int n = ply_list_end[p];
    const QuietOrderTable& quiet_scores = *quiet_order_scores;
    const int us = side_to_move, them = opponent;
    for (uint64_t pieces = ray_pieces(); pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        const int kind = board[s].kind;
        const auto& rays = ray_table[kind - KNIGHT][s];
        for (int d = 0; d < RAY_DIRECTIONS[kind]; ++d) {
            for (int8_t t : rays[d]) {
                if (t == OFF_BOARD || board[t].color == us) break;
                if (board[t].color == them) {
                    if (n < MOVE_STACK_SIZE)
                        move_stack[n++] = {make_move_word(s, t, 0, MOVE_CAPTURE),
                                           CAPTURE_ORDER_BASE + 10 * board[t].kind - kind};
                    break;
                }
                if (n < MOVE_STACK_SIZE) move_stack[n++] = {make_move_word(s, t, 0, 0), int64_t(quiet_scores[s][t])};
            }
        }
    }
    ply_list_end[p] = n;
}

// The captures of add_piece_rays alone, in the same order: a slider's ray
// ends at its first occupied square, found from the bitboards.
void add_piece_captures() {
    const uint64_t occupied = ~color_squares[NO_COLOR];
    const uint64_t targets = color_squares[opponent];
    for (uint64_t pieces = ray_pieces(); pieces; pieces &= pieces - 1) {
        const int s = __builtin_ctzll(pieces);
        const int kind = board[s].kind;
        if (kind == KNIGHT || kind == KING) {
            if ((kind == KNIGHT ? knight_reach[s] : king_reach[s]) & targets) {
                const auto& rays = ray_table[kind - KNIGHT][s];
                for (int d = 0; d < 8; ++d) {
                    const int t = rays[d][0];
                    if (t != OFF_BOARD && (targets >> t & 1)) add_piece_capture(s, t);
                }
            }
            continue;
        }
        // Rook rays are the queen's first four, bishop rays its last four;
        // nothing to take on the piece's lines, nothing to look for.
        const int first = kind == BISHOP ? 4 : 0;
        const uint64_t lines = kind == ROOK     ? straight_lines[s]
                               : kind == BISHOP ? diagonal_lines[s]
                                                : straight_lines[s] | diagonal_lines[s];
        if ((lines & targets) == 0) continue;
        for (int d = first; d < first + RAY_DIRECTIONS[kind]; ++d) {
            if ((ray_squares[d][s] & targets) == 0) continue;
            const int b = first_blocker(d, s, occupied);
            if (targets >> b & 1) add_piece_capture(s, b);
        }
    }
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
    const int forward = side_to_move == WHITE ? 8 : -8;
    for (uint64_t pawns = movable_pawns(); pawns; pawns &= pawns - 1) {
        const int i = __builtin_ctzll(pawns);
        n = put_pawn_captures(n, i);
        if (board[i + forward].color != NO_COLOR) continue;
        n = put_pawn_move(n, i, i + forward, MOVE_PAWN, on_promotion_rank(i));
        const bool home = side_to_move == WHITE ? (i >= 8 && i <= 15) : (i >= 48 && i <= 55);
        if (home && board[i + 2 * forward].color == NO_COLOR)
            n = put_pawn_move(n, i, i + 2 * forward, MOVE_DOUBLE_PUSH | MOVE_PAWN, false);
    }
    ply_list_end[p] = n;
    add_en_passant();
}

void generate_piece_moves() {
    add_piece_rays();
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
    begin_list();
    const int p = list_ply();
    int n = ply_list_end[p];
    for (uint64_t pawns = capturing_pawns(); pawns; pawns &= pawns - 1) n = put_pawn_captures(n, __builtin_ctzll(pawns));
    ply_list_end[p] = n;
    add_piece_captures();
    add_en_passant();
    end_list();
}

}  // namespace core
