// The Universal Chess Interface. Entered from the console's "uci" word; never
// returns: "quit" or the end of input ends the process.
//
// Commands are read on the main thread and every search runs on the search
// worker (search/worker.h), so that "stop", "isready" and "quit" are answered
// while the engine thinks. The handler sets up a position only between
// searches: "position", "go", "ucinewgame" and "setoption" first stop the
// search that runs and wait for its "bestmove".
#pragma once

namespace frontends {

[[noreturn]] void run_uci_protocol();

}  // namespace frontends
