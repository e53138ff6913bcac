// sorrelgrange-bench [depth]
// Searches a fixed list of positions to a fixed depth (default 5) with a
// fresh table and game for each and no book. The node total is the search's
// signature: any change to move order, scores or search rules changes it.
// Another argument, or a depth that is no number in range, gives the usage
// line and exit status 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/startup.h"
#include "search/tt.h"
#include "util/cpu.h"
#include "util/platform.h"
#include "util/text.h"

using namespace core;
using namespace notation;

namespace {

// nullptr stands for the benchmark set-up of the console's "bench".
constexpr const char* POSITIONS[] = {
    nullptr,
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2P4/4K3 w - - 0 40",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
    "8/5pk1/6p1/8/3Q4/8/5PPP/6K1 b - - 0 35",
};

int usage() {
    std::fprintf(stderr, "usage: sorrelgrange-bench [depth 1..%d]\n", MAX_SEARCH_DEPTH);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    util::use_binary_standard_streams();
    util::use_utf8_arguments(argc, argv);
    int depth = 5;
    if (argc > 2) return usage();
    if (argc > 1) {
        long long d = 0;
        if (!util::TextCursor{argv[1]}.whole_number(d) || d < 1 || d > MAX_SEARCH_DEPTH) return usage();
        depth = int(d);
    }
    // The table of the default size: nothing here asks for another.
    if (!frontends::allocate_table()) return 1;
    search::start_engine();
    search::SearchLimits limits;
    limits.use_book = false;
    limits.depth_limit = depth;

    std::printf("%s\n", util::cpu::kernels_line().c_str());
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    int index = 0;
    for (const char* fen : POSITIONS) {
        ++index;
        frontends::new_game();
        if (fen == nullptr)
            load_bench_position();
        else if (!notation::parse_fen(fen)) {
            std::fprintf(stderr, "sorrelgrange-bench: bad position %d\n", index);
            return 1;
        }
        search::choose_computer_move(search::QUIET_OUTPUT, limits);
        const MoveWord best = search::pv_table[0][0];
        std::printf("%2d  %-6s score %6d  nodes %llu\n", index, best ? move_to_text(best) : "none",
                    search::last_search_score, (unsigned long long)search::last_search_nodes);
        total += search::last_search_nodes;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("Nodes: %llu  Time: %lld  NPS: %lld\n", (unsigned long long)total, (long long)ms,
                ms > 0 ? (long long)(double(total) * 1000.0 / double(ms)) : 0LL);
    frontends::free_table();
    return 0;
}
