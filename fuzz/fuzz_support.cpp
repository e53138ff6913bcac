/*
 * Drives the engine through its global position and search state, so that each target can put
 * input in and test what comes out. Set-up has to come first, since the checks and searches work
 * on the engine's own tables and board. The move helpers generate the root list afresh from the
 * current position, copy the words out of the shared move stack and then try them on that same
 * position, leaving search_ply at 0. A broken rule goes through one failure routine that aborts
 * the process, so the callers handle no error returns.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/position.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "frontends/options.h"
#include "frontends/settings.h"
#include "frontends/uci.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/startup.h"
#include "search/strength.h"
#include "search/tt.h"

namespace fuzz {

using namespace core;

// Prints the stored key beside one computed from the board, so a stale key shows at once. Ranks
// run from 7 down to 0, which puts White's side at the bottom. The abort skips atexit handlers, so
// a working folder stays on disk after a failure.
void fail(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nfuzz invariant failed: %s\n", what);
    std::fprintf(stderr, "  side %d castle %d ep %d fifty %d ply %d floor %d search_ply %d key %llu (board key %llu)\n",
                 side_to_move, castle_rights, ep_square, fifty_clock, game_ply, history_floor, search_ply,
                 (unsigned long long)hash_key, (unsigned long long)compute_hash());
    for (int rank = 7; rank >= 0; --rank) {
        std::fprintf(stderr, "  ");
        for (int file = 0; file < 8; ++file) std::fprintf(stderr, "%c", piece_char(board[rank * 8 + file]));
        std::fprintf(stderr, "\n");
    }
    std::abort();
}

void init_engine() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* verbose = std::getenv("SORRELGRANGE_FUZZ_VERBOSE");
    if (verbose == nullptr || std::strcmp(verbose, "1") != 0) {
        // Redirected before the engine starts, so that its start-up output is silenced too.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("cannot silence standard output");
    }
    search::start_engine();
    search::tt_megabytes = 1;
    if (!search::tt_allocate()) fail("cannot allocate the table");
    frontends::new_game();
    limit_search(1, 5);
}

namespace {
// Empty until the folder exists, which also serves as the "already entered" test. Holds an
// absolute path, so the removal at exit does not depend on the current directory.
std::string work_dir;
void remove_work_dir() {
    std::error_code ec;
    if (!work_dir.empty()) std::filesystem::remove_all(work_dir, ec);
}
}  // namespace

const std::string& enter_work_dir() {
    if (!work_dir.empty()) return work_dir;
    char name[] = "/tmp/sorrelgrange-fuzz.XXXXXX";
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a literal.
    if (mkdtemp(name) == nullptr) fail("cannot make a working folder");
    work_dir = name;
    if (chdir(name) != 0) fail("cannot enter the working folder");
    std::atexit(remove_work_dir);
    return work_dir;
}

void write_file(const char* name, std::string_view bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) fail("cannot write a file in the working folder");
    // An empty input skips the write but still leaves an empty file, since fopen has already
    // created or truncated it.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail("short write");
    std::fclose(f);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const char* name) {
    std::string out;
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Works on the current directory, so enter_work_dir() must have run before it. Names are gathered
// first and removed after closedir, so the folder does not change while it is being read.
// Subfolders go with their contents, and removal errors are ignored.
void clean_work_dir(const std::vector<std::string>& keep) {
    DIR* d = opendir(".");
    if (d == nullptr) return;
    std::vector<std::string> doomed;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool kept = false;
        for (const std::string& k : keep) kept = kept || k == name;
        if (!kept) doomed.push_back(name);
    }
    closedir(d);
    std::error_code ec;
    for (const std::string& name : doomed) std::filesystem::remove_all(name, ec);
}

void limit_search(int depth, int64_t ms) {
    search::depth_ceiling = depth;
    search::time_ceiling_ms = ms;
    search::capture_node_ceiling = 2000;
    // Cleared as a whole first, so no limit set by an earlier input survives in a field not
    // assigned below.
    frontends::play_limits = {};
    frontends::play_limits.depth_limit = depth;
    frontends::play_limits.time_budget_ms = ms;
    frontends::play_limits.use_book = false;
    // A strength set by an earlier input ("strength 3", "setoption name
    // Skill Level") would weaken every later one.
    frontends::play_strength = search::FULL_STRENGTH;
    search::stop_requested = false;
    frontends::hash_ceiling_mb = 8;
}

void check_position(bool key_must_match) {
    require(position_is_consistent(), "position_is_consistent()");
    require(game_ply <= GAME_PLY_LIMIT, "game_ply beyond the game limit");
    require(fifty_clock >= 0, "negative fifty_clock");
    if (ep_square != NO_SQUARE) require(ep_square >= 0 && ep_square < 64, "ep_square off the board");
    if (key_must_match) require(hash_key == compute_hash(), "hash_key != compute_hash()");
}

std::vector<MoveWord> legal_moves() {
    generate_root_moves();
    std::vector<MoveWord> list;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) list.push_back(move_stack[i].move);
    std::vector<MoveWord> legal;
    for (MoveWord m : list)
        if (try_move(m)) legal.push_back(m);
    search_ply = 0;
    return legal;
}

// Zero stands for no move and is turned away before the lookup. Otherwise the root list is
// generated again, so a caller must not count on its old contents.
bool is_generated_legal_move(MoveWord m) {
    if (m == 0) return false;
    for (MoveWord l : legal_moves())
        if (l == m) return true;
    return false;
}

// Expects search_ply to be 0 on entry, because each legal move must raise it to exactly 1 and its
// retraction bring it back to 0.
int check_all_moves_round_trip() {
    generate_root_moves();
    require(ply_list_start[0] == 0, "root list does not start at 0");
    require(ply_list_end[0] >= 0 && ply_list_end[0] <= MOVE_STACK_SIZE, "root list out of the move stack");
    std::vector<MoveWord> list;
    for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) list.push_back(move_stack[i].move);
    const Snapshot before = snapshot();
    int legal = 0;
    for (MoveWord m : list) {
        require((m >> 32) == 0, "move word with high bytes set");
        require(on_board(move_from(m)) && on_board(move_to(m)), "generated move off the board");
        // Castles are generated on the rights alone; apply_move checks the pieces.
        if (!(move_flags(m) & MOVE_CASTLE))
            require(board[move_from(m)].color == side_to_move, "generated move of a piece not to move");
        if (move_flags(m) & MOVE_PROMOTION)
            require(move_promotion(m) >= KNIGHT && move_promotion(m) <= QUEEN, "bad promotion kind");
        const int ply = game_ply;
        if (apply_move(m)) {
            ++legal;
            require(game_ply == ply + 1, "apply_move did not push one record");
            require(search_ply == 1, "apply_move did not count search_ply");
            require(position_is_consistent(), "inconsistent after apply_move");
            require(hash_key == compute_hash(), "hash_key != compute_hash() after a legal move");
            require(side_to_move == other(before.side_to_move), "side not flipped");
            retract_move();
            require(search_ply == 0, "retract_move did not restore search_ply");
        } else {
            require(search_ply == 0, "refused move changed search_ply");
        }
        // Compared after both branches: a refused move has to leave the position as untouched as
        // one made and taken back.
        if (!(snapshot() == before)) fail("make then retract (or a refused move) changed the position");
    }
    search_ply = 0;
    return legal;
}

namespace {

// Thrown by the hook to unwind from any depth of the session back to run_with_stdin().
struct SessionEnd {};
[[noreturn]] void end_session() { throw SessionEnd{}; }

}  // namespace

int run_with_stdin(std::string_view input, int (*session)()) {
    // fmemopen may refuse a zero-sized buffer, so empty input reads from /dev/null, which is at
    // its end at once.
    std::FILE* in = input.empty() ? std::fopen("/dev/null", "r")
                                  : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (in == nullptr) fail("cannot open the input stream");
    std::FILE* saved = stdin;
    stdin = in;
    frontends::session_end_hook = end_session;
    int result = -1;
    try {
        result = session();
    } catch (const SessionEnd&) {
        result = -1;
    }
    frontends::session_end_hook = nullptr;
    std::fflush(stdout);
    // Restored before the close, so stdin never names a closed stream.
    stdin = saved;
    std::fclose(in);
    return result;
}

// Always returns at least one part, so a caller may read the first without a test. Empty parts are
// kept: "a,,b" split at ',' gives "a", "" and "b", and "a," gives "a" and "". The parts are views
// into `data`, which must outlive them.
std::vector<std::string_view> split(std::string_view data, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = data.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(data.substr(start));
            return parts;
        }
        parts.push_back(data.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace fuzz
