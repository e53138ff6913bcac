// The UCI handler's line stream, from its entry on: position lines with FEN
// fields and moves, go with every limit, stop, isready, setoption, and
// whatever else arrives. Searches run on the worker as in the engine, within
// the fuzz ceilings; "go infinite" holds until the next command or the end
// of the session stops it. A 0x01 byte ends one session (as the end of input
// would); the next enters the handler afresh.
//
// Every "/" is turned into "_", so that a BookFile name only ever reaches the
// target's own folder, which holds a book (book.srg) to name.
#include <string>

#include "book/book.h"
#include "book/pgn.h"
#include "core/position.h"
#include "frontends/uci.h"
#include "fuzz/fuzz_support.h"
#include "search/worker.h"

namespace {

int uci_session() { frontends::run_uci_protocol(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_work_dir();
    fuzz::write_file("g.pgn", "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n");
    fuzz::init_engine();
    book::compile_pgn_book("g.pgn", "book.srg", 10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    for (char& c : input)
        if (c == '/') c = '_';

    for (std::string_view session : fuzz::split(input, '\x01')) {
        fuzz::limit_search(1, 5);
        fuzz::run_with_stdin(session, uci_session);
        fuzz::require(!search::worker_searching(), "a search still runs after the session");
        fuzz::check_position(true);
        fuzz::require(core::search_ply == 0, "search_ply not 0 between sessions");
    }
    fuzz::check_all_moves_round_trip();
    return 0;
}
