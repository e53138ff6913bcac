// The console's word stream: commands, board edits, moves in coordinate and
// algebraic notation, and the words the "load", "makebookpgn", "st" and "sd"
// prompts read, "xboard" included. A 0x01 byte ends one session; the next
// starts at a fresh prompt on the same position, so the invariants are
// checked between sessions as well as at the end.
//
// File names come from the input: every "/" is turned into "_" so that the
// target only ever touches its own working folder, which holds a FEN file
// (p.fen, e.fen), a PGN file (g.pgn) and a book (book.srg) to name.
#include <cstdio>
#include <string>

#include "book/book.h"
#include "book/pgn.h"
#include "core/hash.h"
#include "core/position.h"
#include "frontends/console.h"
#include "frontends/game.h"
#include "frontends/settings.h"
#include "frontends/xboard.h"
#include "fuzz/fuzz_support.h"
#include "search/driver.h"
#include "search/tt.h"

namespace {

const std::vector<std::string> KEEP = {"sorrelgrange_5_00.ini", "g.pgn", "p.fen", "e.fen", "book.srg"};

void set_up_folder() {
    fuzz::write_file("sorrelgrange_5_00.ini", "#TRANSPOSITION_TABLE_MEMORY_MB 1\n#OPENING_BOOK_FILENAME book.srg\n");
    fuzz::write_file("g.pgn",
                     "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
                     "[Event \"b\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 1/2-1/2\n");
    fuzz::write_file("p.fen", "r3k2r/pPpp1ppp/8/3Pp3/8/8/PPP2PpP/R3K2R w KQkq e6 0 790\n");
    fuzz::write_file("e.fen", "4k3/8/8/8/8/8/8/4K3 b - - 99 800\n");
}

bool mentions_stale_key_command(std::string_view text) {
    return text.find('@') != std::string_view::npos || text.find("clear") != std::string_view::npos ||
           text.find("nocastle") != std::string_view::npos || text.find("load") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    set_up_folder();
    fuzz::init_engine();
    // The book the console starts with, compiled from the folder's games.
    book::compile_pgn_book("g.pgn", "book.srg", 10);
    search::tt_free();  // start_up allocates its own
    frontends::start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    for (char& c : input)
        if (c == '/') c = '_';

    frontends::new_game();
    core::book_random.seed_with(1);
    frontends::depth_is_fixed = false;
    fuzz::limit_search(1, 5);
    frontends::play_limits.use_book = true;

    bool key_may_be_stale = false;
    for (std::string_view session : fuzz::split(input, '\x01')) {
        fuzz::run_with_stdin(session, frontends::console_loop);
        key_may_be_stale = key_may_be_stale || mentions_stale_key_command(session);
        fuzz::check_position(!key_may_be_stale);
        fuzz::require(core::search_ply == 0, "search_ply not 0 at the prompt");
        fuzz::require(core::history_floor <= core::game_ply, "history floor above the game");
    }
    fuzz::check_all_moves_round_trip();
    fuzz::clean_work_dir(KEEP);
    return 0;
}
