// Making and taking back half-moves, and the game-end rules built on them.
//
// apply_move pushes one undo record per move it keeps and recomputes the key
// from the whole board; retract_move pops one and restores everything from
// it. Neither goes below history_floor, the first record of the current
// history, nor past the undo stack.
#pragma once

#include "core/position.h"
#include "core/types.h"

namespace core {

unsigned apply_move(MoveWord m);  // 1 made and legal; 0 refused, position unchanged
void retract_move();
unsigned try_move(MoveWord m);
int repetition_count();
// 1 when m is one of the generated moves of the position (root list, ply 0)
// and legal there; moves from outside the engine (a book file) pass this
// before they are made.
unsigned is_playable_move(MoveWord m);
int check_game_over();  // 1 when a result line was printed

// True while a game move may still be stored (the game is below its limit).
inline bool game_has_room() { return game_ply < GAME_PLY_LIMIT; }

}  // namespace core
