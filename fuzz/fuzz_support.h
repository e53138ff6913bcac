// Shared pieces of the fuzz targets: one-time engine set-up, a private
// working folder, feeding bytes to the front ends as standard input, and the
// position invariants every target checks.
//
// A failed check prints what broke to stderr and aborts, which libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/position.h"
#include "core/setup.h"
#include "core/types.h"

namespace fuzz {

// The whole position, compared whole: core::SavedPosition.
using Snapshot = core::SavedPosition;
inline Snapshot snapshot() { return core::save_position(); }

[[noreturn]] void fail(const char* what);
inline void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// Ray tables, keys, a 1 MB table, a new game; standard output to /dev/null
// (SORRELGRANGE_FUZZ_VERBOSE=1 keeps it). Safe to call more than once.
void init_engine();
// A fresh folder under /tmp for the process, made the working directory and
// removed at exit. Returns its path.
const std::string& enter_work_dir();
void write_file(const char* name, std::string_view bytes);
std::string read_file(const char* name);
// Removes every file of the working folder whose name is not in `keep`.
void clean_work_dir(const std::vector<std::string>& keep);

// Small searches only: depth, time and capture-node ceilings; the limits of
// play (frontends::play_limits, which the direct searches take too) at that
// depth and time, no book unless asked, full strength.
void limit_search(int depth, int64_t ms);

// The position is within its bounds, and the stored key is the key of the
// board (pass false where an edit or "clear" may have left it stale).
void check_position(bool key_must_match);
// Every generated move of the position: made (when legal) and checked, then
// taken back, after which the position must be exactly as before. Returns
// the number of legal moves.
int check_all_moves_round_trip();
// The legal moves of the position, in list order.
std::vector<core::MoveWord> legal_moves();
bool is_generated_legal_move(core::MoveWord m);

// Runs `session` with `input` as standard input. The session ends when the
// engine reaches the end of its input (or "quit"): end_of_input() then comes
// back here instead of ending the process. Returns the session's own result,
// or -1 when it ended at the end of input.
int run_with_stdin(std::string_view input, int (*session)());

// Splits at `separator` bytes.
std::vector<std::string_view> split(std::string_view data, char separator);

}  // namespace fuzz
