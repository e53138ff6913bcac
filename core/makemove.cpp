#include "core/makemove.h"

#include <cstring>

#include "core/attacks.h"
#include "core/hash.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/rules.h"
#include "util/bits.h"

namespace core {

namespace {

// The castle tests, made before anything changes. Besides the rules of
// chess, the king and the rook must stand on their home squares: castle
// rights left over from a board edit or a FEN text must not move pieces
// that are not there. Whether the king stands in check comes from the
// legality test `t` when there is one for a side with one king.
bool castle_allowed(const CastleRule& c, const LegalityTest* t = nullptr) {
    const BoardCell king = board[c.king_from];
    const BoardCell rook = board[c.rook_from];
    if (king.kind != KING || king.color != side_to_move) return false;
    if (rook.kind != ROOK || rook.color != side_to_move) return false;
    if (c.must_be_empty & ~color_squares[NO_COLOR]) return false;
    if (t != nullptr && t->king != NO_SQUARE) {
        if (t->in_check) return false;
    } else {
        const int king_sq = find_king(side_to_move);
        if (king_sq != NO_SQUARE && square_attacked(king_sq, other(side_to_move))) return false;
    }
    for (int sq : c.must_be_safe)
        if (square_attacked(sq, opponent)) return false;
    return true;
}

// An ordinary move changes two cells and nothing else on the board: no
// castle, promotion or en passant, two different squares, a piece of the
// side to move that lands on an empty square or takes a piece of the other
// side, flagged a capture exactly when it takes. Every generated move but
// those three kinds is one; moves from outside the engine may not be, and go
// cell by cell.
inline bool ordinary_move(int from, int to, int flags, BoardCell mover, BoardCell taken) {
    return !(flags & (MOVE_CASTLE | MOVE_PROMOTION | MOVE_EN_PASSANT)) && from != to && mover.color == side_to_move &&
           taken.color != side_to_move && (taken.color == opponent) == bool(flags & MOVE_CAPTURE);
}

// A cell as one number, its kind in the low byte and its colour above: one
// load and one store per cell.
constexpr uint32_t cell_bits(BoardCell cell) { return util::bit_cast<uint16_t>(cell); }
static_assert(cell_bits(BoardCell{KNIGHT, BLACK}) == (BLACK << 8 | KNIGHT));
inline uint32_t cell_bits_at(int sq) {
    uint16_t bits;
    std::memcpy(&bits, &detail::board_cells[sq], sizeof bits);
    return bits;
}
inline void put_bits(BoardCell& cell, uint32_t bits) {
    const uint16_t b = uint16_t(bits);
    std::memcpy(&cell, &b, sizeof b);
}
constexpr int color_of_bits(uint32_t bits) { return int(bits >> 8); }
constexpr int kind_of_bits(uint32_t bits) { return int(bits & 7); }

// Takes back a plain move or capture whose squares are as the move left
// them (`from` empty, the mover on `to`), side_to_move already back to the
// mover: what move_cell(to, from) and then putting the taken piece back on
// `to` would write, in one pass.
inline void unmove_cell(int from, int to, int captured) {
    const BoardCell mover = detail::board_cells[to];
    const BoardCell taken = captured != EMPTY ? BoardCell{int8_t(captured), int8_t(opponent)} : EMPTY_CELL;
    apply_terms<-1>(move_terms(side_to_move, mover.kind, taken.color, taken.kind, from, to), side_to_move, taken.color);
    toggle_move<-1>(side_to_move, mover.kind, taken.color, taken.kind, uint64_t(1) << from, uint64_t(1) << to);
    detail::board_cells[to] = taken;
    detail::board_cells[from] = mover;
}

// Puts back the board of a move that was not made in one pass, or whose
// squares have been edited since, from the move and the board as it
// stands, side_to_move already back to the mover.
[[gnu::noinline]] void restore_cells(const UndoEntry& r) {
    const MoveWord m = r.move;
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);
    // A plain move whose squares are as the move left them goes back in
    // one pass; anything else cell by cell.
    const bool plain =
        !(flags & MOVE_PROMOTION) && from != to && board[from].color == NO_COLOR && board[to].color == side_to_move;
    if (plain && !(flags & (MOVE_CASTLE | MOVE_EN_PASSANT)) &&
        (flags & MOVE_CAPTURE ? r.captured > EMPTY && r.captured <= KING : true)) {
        unmove_cell(from, to, (flags & MOVE_CAPTURE) ? r.captured : int(EMPTY));
        return;
    }
    if (plain) {
        move_cell(to, from);
    } else {
        put_cell(from, {int8_t((flags & MOVE_PROMOTION) ? int(PAWN) : int(board[to].kind)), int8_t(side_to_move)});
        put_cell(to, EMPTY_CELL);
    }
    if (flags & MOVE_CAPTURE) put_cell(to, {int8_t(r.captured), int8_t(opponent)});

    if (flags & MOVE_CASTLE) {
        if (const CastleRule* c = castle_to(to)) {
            put_cell(c->rook_from, {ROOK, int8_t(side_to_move)});
            put_cell(c->rook_to, EMPTY_CELL);
        }
    }
    if (flags & MOVE_EN_PASSANT) {
        put_cell(ep_square, EMPTY_CELL);
        put_cell(passed_pawn_square(side_to_move, ep_square), {PAWN, int8_t(opponent)});
    }
}

// Puts back the board and the fields from the record of the move it holds,
// side_to_move already back to the mover.
inline void restore_from(const UndoEntry& r) {
    ep_square = r.ep_square;
    fifty_clock = r.fifty_clock;
    castle_rights = r.castle_rights;
    hash_key = r.hash_key;

    const unsigned from = move_from(r.move) & 63;
    const unsigned to = move_to(r.move) & 63;
    // An ordinary move whose two squares are still as it left them (the
    // console may have edited the board since) goes back by its record:
    // the changes it wrote, undone. The cell terms do not change while
    // moves are on the stack.
    const uint32_t mover = cell_bits(r.mover);
    if (board[from].color != NO_COLOR || cell_bits_at(int(to)) != mover) {
        restore_cells(r);
        return;
    }
    // The mover's colour from its record: the side to move may have been
    // edited since the move was made.
    const int us = color_of_bits(mover), them = other(us);
    const uint32_t taken = cell_bits(r.taken);
    apply_terms<-1>(r.terms, us, them);
    toggle_move<-1>(us, kind_of_bits(mover), color_of_bits(taken), kind_of_bits(taken), uint64_t(1) << from,
                    uint64_t(1) << to);
    put_bits(detail::board_cells[to], taken);
    put_bits(detail::board_cells[from], mover);
}

// Whether the king on `king` would be attacked once the piece on `from`
// stands on `to` and the pieces on `removed` are gone, `occupied` holding
// the other occupied squares as the move leaves them: the attack test of a
// move asked before it is made.
inline bool attacked_after(int king, int from, int to, uint64_t occupied, uint64_t removed) {
    const uint64_t from_bit = uint64_t(1) << from, to_bit = uint64_t(1) << to;
    return square_attacked_on(king, other(side_to_move), (occupied & ~from_bit) | to_bit, removed | to_bit);
}

// The mover's king must not be left attacked: the test after the pieces
// have moved and the sides changed.
inline bool mover_king_attacked() {
    const int king_sq = find_king(opponent);
    return king_sq != NO_SQUARE && square_attacked(king_sq, side_to_move);
}

// Leaves the position as it was before the move that has just been made.
void unmake_refused() {
    --game_ply;
    --search_ply;
    side_to_move = other(side_to_move);
    opponent = other(opponent);
    restore_from(undo_stack[game_ply]);
}

// Every move that is not ordinary, step by step.
template <bool checked>
[[gnu::noinline]] bool make_any_move(MoveWord m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);

    // 1. Castle pre-test and the rook's move
    if (flags & MOVE_CASTLE) {
        const CastleRule* c = castle_to(to);
        if (c == nullptr || from != c->king_from || !castle_allowed(*c)) return false;
        put_cell(c->rook_to, board[c->rook_from]);
        put_cell(c->rook_from, EMPTY_CELL);
    }

    // 2. Undo record
    UndoEntry& r = undo_stack[game_ply++];
    r.move = m;
    r.hash_key = hash_key;
    r.fifty_clock = fifty_clock;
    r.captured = board[to].kind;
    r.castle_rights = int8_t(castle_rights);
    r.ep_square = int8_t(ep_square);
    r.mover = NOT_PLAIN;
    ++search_ply;

    // 3. State fields
    ep_square = ep_square_after(side_to_move, to, flags);
    castle_rights = castle_rights_after(castle_rights, from, to);
    fifty_clock = fifty_clock_after(fifty_clock, flags);

    // 4. The pieces
    if (from != to) {
        move_cell(from, to);
    } else {
        put_cell(to, board[from]);
        put_cell(from, EMPTY_CELL);
    }
    if (flags & MOVE_PROMOTION) put_cell(to, {int8_t(move_promotion(m)), board[to].color});
    if (flags & MOVE_EN_PASSANT) put_cell(passed_pawn_square(side_to_move, to), EMPTY_CELL);

    side_to_move = other(side_to_move);
    opponent = other(opponent);

    // 5. The mover's king must not be left attacked
    if (checked && mover_king_attacked()) {
        unmake_refused();
        return false;
    }
    hash_key = position_key();
    return true;
}

// The state fields and the undo record of an ordinary move, then its two
// cells in one pass: what make_any_move writes for it.
inline void make_ordinary(MoveWord m, unsigned from, unsigned to, int flags) {
    const int us = side_to_move, them = opponent;
    const uint32_t mover = cell_bits_at(int(from)), taken = cell_bits_at(int(to));

    UndoEntry& r = undo_stack[game_ply++];
    ++search_ply;
    r.move = m;
    r.hash_key = hash_key;
    r.fifty_clock = fifty_clock;
    r.captured = int8_t(taken);
    r.castle_rights = int8_t(castle_rights);
    r.ep_square = int8_t(ep_square);
    put_bits(r.mover, mover);
    put_bits(r.taken, taken);

    const int mover_kind = kind_of_bits(mover), taken_color = color_of_bits(taken), taken_kind = kind_of_bits(taken);
    r.terms = move_terms(us, mover_kind, taken_color, taken_kind, int(from), int(to));
    // An empty `to` has no weight: the taken side's sum loses nothing.
    apply_terms<1>(r.terms, us, them);
    toggle_move<1>(us, mover_kind, taken_color, taken_kind, uint64_t(1) << from, uint64_t(1) << to);
    put_bits(detail::board_cells[to], mover);
    detail::board_cells[from] = EMPTY_CELL;

    const int new_ep = ep_square_after(us, int(to), flags);
    const int new_rights = castle_rights_after(castle_rights, int(from), int(to));
    ep_square = new_ep;
    castle_rights = new_rights;
    fifty_clock = fifty_clock_after(fifty_clock, flags);
    side_to_move = them;
    opponent = us;
    hash_key = key_from_parts(board_key, new_rights, new_ep, them);
}

// apply_move, with the test of step 5 made only when `checked`: the caller
// that leaves it out knows the move to be legal. An ordinary move takes the
// same steps in one pass.
template <bool checked>
inline bool make_move(MoveWord m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);
    if (!on_board(from) || !on_board(to) || game_ply >= UNDO_CAPACITY) return false;
    const BoardCell mover = board[from], taken = board[to];
    if (!ordinary_move(from, to, flags, mover, taken)) return make_any_move<checked>(m);
    make_ordinary(m, unsigned(from), unsigned(to), flags);
    if (checked && mover_king_attacked()) {
        unmake_refused();
        return false;
    }
    return true;
}

}  // namespace

bool apply_move(MoveWord m) { return make_move<true>(m); }

namespace {

// An ordinary generated move that may leave the king attacked, asked
// first as is_legal asks it (for the mover's king, or the king it leaves
// behind), so that a refused one is neither made nor taken back. A side
// without exactly one king has no king square in `t`: its move is tested
// once made, as apply_move tests it.
[[gnu::noinline]] bool make_tested(const LegalityTest& t, MoveWord m, unsigned from, unsigned to, int flags) {
    if (t.king == NO_SQUARE) {
        make_ordinary(m, from, to, flags);
        if (!mover_king_attacked()) return true;
        unmake_refused();
        return false;
    }
    const int king = board[from].kind == KING ? int(to) : t.king;
    if (attacked_after(king, int(from), int(to), ~color_squares[NO_COLOR], 0)) return false;
    make_ordinary(m, from, to, flags);
    return true;
}

}  // namespace

bool apply_generated_move(const LegalityTest& t, MoveWord m) {
    // The squares as move_from and move_to read them: on the board exactly
    // when below 64.
    const unsigned from = m & 0xFF, to = (m >> 8) & 0xFF;
    const int flags = move_flags(m);
    if (from > 63 || to > 63 || game_ply >= UNDO_CAPACITY) return false;
    // What is_legal answers without an attack test.
    if (flags & (MOVE_CASTLE | MOVE_PROMOTION | MOVE_EN_PASSANT))
        return needs_no_attack_test(t, m) ? make_any_move<false>(m) : make_any_move<true>(m);
    // Every other generated move is ordinary: a piece of the side to move
    // onto an empty square or a piece of the other side, flagged a capture
    // exactly when it takes.
    // (No castle or en passant here.)
    if (!cannot_uncover_king(t.in_check, t.exposing, int(from), board[from].kind, 0))
        return make_tested(t, m, from, to, flags);
    make_ordinary(m, from, to, flags);
    return true;
}

uint64_t key_after(MoveWord m) {
    const int from = move_from(m) & 63;
    const int to = move_to(m) & 63;
    const int flags = move_flags(m);
    const uint32_t mover = cell_bits_at(from), taken = cell_bits_at(to);
    const uint32_t lands = (flags & MOVE_PROMOTION) ? (mover & 0xFF00) | (move_promotion(m) & 7) : mover;
    const int rights = castle_rights_after(castle_rights, from, to);
    const int ep = ep_square_after(side_to_move, to, flags);
    auto key = [](uint32_t cell, int sq) { return cell_terms[cell_index(color_of_bits(cell), kind_of_bits(cell), sq)].key; };
    return key_from_parts(board_key ^ key(mover, from) ^ key(taken, to) ^ key(lands, to), rights, ep, opponent);
}

void retract_move() {
    if (game_ply <= history_floor || game_ply <= 0) return;
    --game_ply;
    --search_ply;
    side_to_move = other(side_to_move);
    opponent = other(opponent);
    restore_from(undo_stack[game_ply]);
}

LegalityTest legality_test() {
    const int us = side_to_move;
    const int king = find_king(us);
    const uint64_t them = color_squares[other(us)];
    const uint64_t straight = (kind_squares[ROOK] | kind_squares[QUEEN]) & them;
    const uint64_t diagonal = (kind_squares[BISHOP] | kind_squares[QUEEN]) & them;
    uint64_t exposing = 0;
    // Most kings have no slider of the other side on any of their lines.
    if (straight & straight_lines[king])
        for (int d = FIRST_STRAIGHT; d < FIRST_STRAIGHT + LINE_DIRECTIONS; ++d)
            if (ray_squares[d][king] & straight) exposing |= ray_squares[d][king];
    if (diagonal & diagonal_lines[king])
        for (int d = FIRST_DIAGONAL; d < FIRST_DIAGONAL + LINE_DIRECTIONS; ++d)
            if (ray_squares[d][king] & diagonal) exposing |= ray_squares[d][king];
    return {king, square_attacked(king, other(us)), exposing};
}

bool is_legal(const LegalityTest& t, MoveWord m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int flags = move_flags(m);
    if (!on_board(from) || !on_board(to) || game_ply >= UNDO_CAPACITY) return false;
    uint64_t occupied = ~color_squares[NO_COLOR];
    uint64_t removed = 0;
    int king = t.king;
    if (flags & MOVE_CASTLE) {
        // The king ends on a square castle_allowed found safe, and the
        // castle opens no line onto it: the rook stands between the king's
        // old square and its new one, and the rook's corner ends the rank.
        const CastleRule* c = castle_to(to);
        return c != nullptr && from == c->king_from && castle_allowed(*c, &t);
    }
    // The piece that will stand on `to` is the mover's king, or the king
    // stays where it is.
    const int lands = (flags & MOVE_PROMOTION) ? move_promotion(m) : board[from].kind;
    if (lands == KING) {
        king = to;
    } else if (cannot_uncover_king(t.in_check, t.exposing, from, lands, flags)) {
        return true;
    }
    if (flags & MOVE_EN_PASSANT) {
        removed = uint64_t(1) << passed_pawn_square(side_to_move, to);
        occupied &= ~removed;
    }
    return !attacked_after(king, from, to, occupied, removed);
}

bool try_move(MoveWord m) {
    const bool legal = apply_move(m);
    if (legal) retract_move();
    return legal;
}

bool could_take_en_passant(int ep) {
    bool possible = false;
    const int saved = ep_square;
    ep_square = ep;
    for (uint64_t takers = en_passant_takers(side_to_move, ep); takers; takers &= takers - 1) {
        const MoveWord m = generated_move(util::lsb(takers), ep, 0);
        if (m != 0 && (move_flags(m) & MOVE_EN_PASSANT) && try_move(m)) possible = true;
    }
    ep_square = saved;
    return possible;
}

bool is_playable_move(MoveWord m) {
    if (m == 0) return false;
    generate_root_moves();
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i)
        if (move_stack[i].move == m) return try_move(m);
    return false;
}

bool play_move(MoveWord m) {
    const bool made = apply_move(m);
    search_ply = 0;
    return made;
}

void take_back_move() {
    retract_move();
    search_ply = 0;
}

void generate_root_moves() {
    search_ply = 0;
    generate_moves();
}

int list_root_moves(MoveListing which, std::span<MoveWord> out) {
    generate_root_moves();
    int count = 0;
    for (int i = ply_list_start[0]; i < ply_list_end[0] && size_t(count) < out.size(); ++i) {
        const MoveWord m = move_stack[i].move;
        if (which == MoveListing::LEGAL && !try_move(m)) continue;
        out[count++] = m;
    }
    return count;
}

int repetition_count() {
    if (fifty_clock < 4) return 0;
    int counts[64] = {};
    int c = 0;
    int result = 0;
    const int lowest = game_ply - 1 - fifty_clock;
    for (int i = game_ply - 1; i >= lowest && i >= history_floor; --i) {
        const MoveWord m = undo_stack[i].move;
        if (++counts[move_from(m) & 63] != 0)
            ++c;
        else
            --c;
        if (--counts[move_to(m) & 63] != 0)
            ++c;
        else
            --c;
        if (c == 0) ++result;
    }
    return result;
}

void shorten_history(int floor) {
    int keep = fifty_clock < FIFTY_MOVE_PLIES ? fifty_clock : FIFTY_MOVE_PLIES;
    if (keep > game_ply - history_floor) keep = game_ply - history_floor;
    if (floor < 0 || floor + keep >= game_ply) return;
    for (int i = 0; i < keep; ++i) undo_stack[size_t(floor + i)] = undo_stack[size_t(game_ply - keep + i)];
    history_floor = floor;
    game_ply = floor + keep;
}

GameEnd check_game_over() {
    generate_root_moves();
    bool has_move = false;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
        if (try_move(move_stack[i].move)) {
            has_move = true;
            break;
        }
    }
    if (!has_move) {
        if (!side_in_check(side_to_move)) return GameEnd::STALEMATE;
        return side_to_move == BLACK ? GameEnd::WHITE_MATES : GameEnd::BLACK_MATES;
    }
    if (repetition_count() == 3) return GameEnd::REPETITION;
    if (fifty_clock >= FIFTY_MOVE_PLIES) return GameEnd::FIFTY_MOVES;
    return GameEnd::NONE;
}

}  // namespace core
