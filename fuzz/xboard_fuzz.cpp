// The xboard protocol's line stream, from the handler's entry on: commands,
// time controls with odd numbers, opponent moves in coordinate text, "go",
// "force", "undo", "remove", "white", "black", edit mode, "setboard" and
// analysis mode (its search runs on the worker thread and is stopped and
// joined by the next line, or at the end of the session). A 0x01 byte ends
// one session (as the end of input would); the next enters the handler
// afresh, which starts a new game.
#include <string>

#include "core/position.h"
#include "frontends/game.h"
#include "frontends/xboard.h"
#include "fuzz/fuzz_support.h"
#include "search/driver.h"

namespace {

int xboard_session() { frontends::run_xboard_protocol(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::init_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    frontends::new_game();
    frontends::depth_is_fixed = false;
    fuzz::limit_search(1, 5);

    for (std::string_view session : fuzz::split(input, '\x01')) {
        fuzz::run_with_stdin(session, xboard_session);
        // Nothing in the protocol leaves the key stale: "white" and "black"
        // recompute it.
        fuzz::check_position(true);
        fuzz::require(core::search_ply == 0, "search_ply not 0 between lines");
    }
    fuzz::check_all_moves_round_trip();
    return 0;
}
