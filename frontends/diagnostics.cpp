/*
 * Turns a typed command word into one diagnostic or upkeep action and prints its outcome.
 * run_diagnostic() picks the handler; a handler that needs a file name or a number prompts for it
 * and reads it from the same standard input as the command, so the answers may already stand on
 * the command's line. The work itself happens in the search, eval, book and core modules, on the
 * one global position and table that the game uses. Input that ends in the middle of a prompt ends
 * the process.
 */
#include "frontends/diagnostics.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/pgn.h"
#include "core/hash.h"
#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "frontends/game.h"
#include "frontends/input.h"
#include "notation/movetext.h"
#include "search/tt.h"

namespace frontends {

using namespace core;
using namespace notation;

namespace {

// end_of_input() does not return, so the return below is reached only when a word was read. The
// word stops at the first blank, so a file name holding blanks is taken only up to there.
std::string read_or_end() {
    std::string word;
    if (!read_word(word)) end_of_input();
    return word;
}

// Why a loaded position cannot be played, for "Illegal position: %s.".
const char* unplayable_text(Unplayable why) {
    switch (why) {
        case Unplayable::KING_COUNT: return "each side needs exactly one king";
        case Unplayable::PAWN_ON_END_RANK: return "a pawn stands on the first or last rank";
        case Unplayable::OPPONENT_IN_CHECK: return "the side not to move is in check";
        case Unplayable::NONE: break;
    }
    // Reached for NONE, which cmd_load() does not ask about: it wants the text only for
    // NOT_PLAYABLE.
    return "";
}

// Room for every entry a root list can hold.
std::array<MoveWord, MOVE_STACK_SIZE> listed;

}  // namespace

void print_move_list(MoveListing which) {
    std::printf("\nPossible Moves:\n");
    // The list goes into the shared array, so a later listing overwrites it; only the first
    // `count` entries belong to this one.
    const int count = list_root_moves(which, listed);
    for (int i = 0; i < count; ++i) std::printf("%s ", move_to_text(listed[i]));
    std::printf("\nTotal Moves: %i\n\n", count);
}

void print_table_stats() {
    std::printf("TTablePeeks: %llu, TTableHits: %llu, TTableMisses: %llu\n", (unsigned long long)search::tt_peeks,
                (unsigned long long)search::tt_hits, (unsigned long long)search::tt_misses);
}

void print_table_distribution() {
    // The ply stamps from 20 below the game's ply to 19 above it.
    const int lo = game_ply - 20 > 0 ? game_ply - 20 : 0;
    // One past the last stamp shown. At ply 50 the range is 30 to 69, exactly the 40 places of the
    // array; at ply 5 it is 0 to 24, so 25 places are used.
    const int hi = game_ply + 20;
    std::array<int, 40> counts;
    // The array starts uninitialised, so the span and the loop below must cover the same hi - lo
    // places.
    const int total = search::tt_count_stamps(lo, std::span<int>(counts).first(size_t(hi - lo)));
    for (int s = lo; s < hi; ++s) {
        std::printf("hply %3d: %10d     ", s, counts[size_t(s - lo)]);
        // The break follows the stamp's own value, not the column: from 30 the first row holds 30
        // alone, the next 31 to 33.
        if (s % 3 == 0) std::printf("\n");
    }
    std::printf("\nTotal entries: %d\t", total);
    print_table_size();
}

// The key the table and the book look the position up by.
void cmd_zobrist() { std::printf("\nZobrist key: %llu\n", (unsigned long long)hash_key); }

void cmd_load() {
    std::printf("FEN position file: ");
    const std::string name = read_or_end();
    const PositionLoad load = load_position_file(name.c_str());
    switch (load.result) {
        case LoadResult::LOADED: break;
        case LoadResult::CANNOT_READ: std::printf("\n\nFile Error!\n\n"); break;
        case LoadResult::UNREADABLE: std::printf("Illegal position: the FEN record cannot be read.\n"); break;
        case LoadResult::NOT_PLAYABLE: std::printf("Illegal position: %s.\n", unplayable_text(load.why)); break;
    }
}

void cmd_eval() { std::printf("Assessment: %i\n", eval::evaluate_position()); }

void cmd_pawneval() {
    eval::scan_pawns();
    std::printf("Pawn structure assessment: %i\n", eval::pawn_structure_score(side_to_move));
}

void cmd_safe() { std::printf("King safety assessment: %i\n", eval::king_safety_score(side_to_move)); }

void cmd_movegen(MoveListing which) { print_move_list(which); }

void cmd_makebookpgn() {
    std::printf("\nInput: ");
    const std::string input = read_or_end();
    std::printf("\nOutput: ");
    const std::string output = read_or_end();
    std::printf("\nExtract to ply: ");
    int max_ply = 0;
    const NumberRead number = read_c_integer(max_ply);
    if (number == NumberRead::END_OF_INPUT) end_of_input();
    // No number: nothing is compiled, and the word stays for the prompt. The
    // compiler plays through the games from the initial position: a new game.
    if (number == NumberRead::NUMBER) search::tt_clear();
    // The && keeps the compiler from running with the placeholder max_ply of 0 when no number was
    // typed; that case ends in the error line.
    const bool ok = number == NumberRead::NUMBER && book::compile_pgn_book(input.c_str(), output.c_str(), max_ply);
    std::printf(ok ? "\nFinished!\n\n" : "\nError in compilation!\n\n");
}

bool run_diagnostic(std::string_view word) {
    if (word == "zobrist")
        cmd_zobrist();
    else if (word == "ttstats")
        print_table_stats();
    else if (word == "clearstats")
        search::tt_clear_stats();
    else if (word == "cleartable")
        search::tt_clear();
    else if (word == "cross")
        print_table_distribution();
    else if (word == "load")
        cmd_load();
    else if (word == "bench")
        load_bench_position();
    else if (word == "eval")
        cmd_eval();
    else if (word == "pawneval")
        cmd_pawneval();
    else if (word == "safe")
        cmd_safe();
    else if (word == "movegen")
        cmd_movegen(MoveListing::ALL);
    else if (word == "legalgen")
        cmd_movegen(MoveListing::LEGAL);
    else if (word == "makebookpgn")
        cmd_makebookpgn();
    else
        return false;
    // True means that the word was recognised, not that the command succeeded: a failed "load"
    // also ends here.
    return true;
}

}  // namespace frontends
