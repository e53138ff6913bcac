// The engine's start-up: every table the layers below build once, in the
// order they need them. Every program that searches, evaluates, generates
// moves or reads keys calls start_engine first: the console, the tools, the
// unit tests and the fuzz targets. Calling it again is harmless.
//
// Left out, nothing fails loudly by itself (the move generator would order
// quiet moves by a table of zeros, the evaluation would weigh no square), so
// the search refuses to start without it (choose_computer_move aborts), and
// the evaluation asserts its weights in debug builds.
#pragma once

namespace search {

// Set by start_engine.
extern bool engine_started;

// Ray tables, Zobrist keys, the evaluation's cell weights and the search's
// history as the move generator's quiet order. The table and the book are
// not allocated here: each program sizes them itself.
void start_engine();

}  // namespace search
