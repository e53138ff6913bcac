// Making and taking back half-moves, and the game-end rules built on them.
//
// apply_move pushes one undo record per move it keeps and sets the key of
// the new position from the running board key (core/hash.h: position_key);
// retract_move pops one and restores everything from it, the key included. Neither goes below history_floor, the first
// record of the current history, nor past the undo stack.
#pragma once

#include <span>

#include "core/position.h"
#include "core/rules.h"
#include "core/types.h"

namespace core {

bool apply_move(MoveWord m);  // true made and legal; false refused, position unchanged
// The key apply_move(m) would give an ordinary move (a castle's rook not
// counted), for fetching table entries early: a hint, never a key to store.
uint64_t key_after(MoveWord m);
void retract_move();
bool try_move(MoveWord m);  // whether m is legal; the position is left as it was
// Whether the side to move could take en passant on `ep` (a square on the
// board), were it the en-passant square: one of its pawns beside the pawn
// that passed `ep`, the capture legal. The position is left as it was.
bool could_take_en_passant(int ep);
int repetition_count();

// Whether apply_move would accept a generated move, decided without making
// it, for a position whose side to move has exactly one king (with none or
// several, only apply_move answers). Set up once per position, then asked
// per move: out of check, most moves cannot uncover the king
// (core/rules.h: cannot_uncover_king) and need no attack test.
struct LegalityTest {
    int king;
    bool in_check;
    uint64_t exposing;  // squares on a line from the king to a slider that moves along it
};
LegalityTest legality_test();
bool is_legal(const LegalityTest& t, MoveWord m);
// apply_move for a move generated in the position that `t` was set up for:
// the same answer and the same position, with the attack test left out
// where is_legal needs none. The test of a side without exactly one king
// (making_test) sends every move through apply_move.
bool apply_generated_move(const LegalityTest& t, MoveWord m);
// A generated move that apply_generated_move makes without an attack test
// (and so always makes, with room on the undo stack): neither the king nor
// a piece on one of its lines to a slider moves, out of check, and it is no
// castle and no en passant. key_after gives its key exactly.
inline bool needs_no_attack_test(const LegalityTest& t, MoveWord m) {
    const int from = move_from(m) & 63;
    return cannot_uncover_king(t.in_check, t.exposing, from, board[from].kind, move_flags(m));
}
inline LegalityTest making_test() {
    return piece_counts[side_to_move][KING] == 1 ? legality_test() : LegalityTest{NO_SQUARE, true, 0};
}
// True when m is one of the generated moves of the position (root list,
// ply 0) and legal there; moves from outside the engine (a book file) pass
// this before they are made.
bool is_playable_move(MoveWord m);

// The game's own moves, made and taken back at the root: search_ply stays
// 0, ready for the next search or lookup.
bool play_move(MoveWord m);
void take_back_move();
// The root list (ply 0) of the position.
void generate_root_moves();

// The moves of the position in generation order, all that are generated or
// only the legal ones, copied to `out`; returns how many (at most
// out.size()). The root list is regenerated; the position is left as it was.
enum class MoveListing { ALL, LEGAL };
int list_root_moves(MoveListing which, std::span<MoveWord> out);

// Why the game has ended, if it has: no legal move (mate or stalemate),
// the third repetition, or the fifty-move rule, asked in that order.
enum class GameEnd { NONE, WHITE_MATES, BLACK_MATES, STALEMATE, REPETITION, FIFTY_MOVES };
GameEnd check_game_over();

// True while a game move may still be stored (the game is below its limit).
inline bool game_has_room() { return game_ply < GAME_PLY_LIMIT; }

// Room for more of the game's moves: the undo records that the rules can
// still read (the moves since the last capture or pawn move, at most the 100
// half-moves of the fifty-move rule) move down to start at `floor`, which
// becomes the start of the history; the moves before them can no longer be
// taken back or count for a repetition. Nothing moves when that would not
// lower game_ply.
void shorten_history(int floor);

}  // namespace core
