// sorrelgrange-perft "<FEN>" <depth> [--bench]
// Bad arguments (a FEN that cannot be read or played, a depth that is no
// number in range, any other word) give a usage line and exit status 2.
// Counts the leaf nodes of the legal move tree with the engine's own
// generator and make/retract, divided by root move in generation order.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "search/startup.h"
#include "util/platform.h"
#include "util/text.h"

using namespace core;
using namespace notation;

namespace {

// The deepest tree the move stack's plies hold.
constexpr int DEPTH_LIMIT = MAX_PLY - 2;

// A line on what is wrong (none for a wrong count of arguments), then the
// usage line; exit status 2.
int usage(const char* fault = nullptr, const char* word = nullptr) {
    if (fault != nullptr) std::fprintf(stderr, "sorrelgrange-perft: %s: \"%s\"\n", fault, word);
    std::fprintf(stderr, "usage: sorrelgrange-perft \"<FEN>\" <depth 0..%d> [--bench]\n", DEPTH_LIMIT);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    util::use_binary_standard_streams();
    util::use_utf8_arguments(argc, argv);
    if (argc < 3) return usage();
    bool bench = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bench") == 0 && !bench)
            bench = true;
        else
            return usage("unexpected argument", argv[i]);
    }
    long long depth = 0;
    if (!util::TextCursor{argv[2]}.whole_number(depth) || depth < 0 || depth > DEPTH_LIMIT)
        return usage("bad depth", argv[2]);
    search::start_engine();
    reset_position();
    // The same reading as a protocol's FEN: a position the generator can walk.
    if (const char* fault = fen_record_message(set_up_fen_record(argv[1]), FenMessageForm::TOOL)) return usage(fault, argv[1]);

    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    if (depth == 0) {
        total = 1;
    } else {
        generate_root_moves();
        for (int i = ply_list_start[0]; i < ply_list_end[0]; ++i) {
            const MoveWord m = move_stack[i].move;
            if (!apply_move(m)) continue;
            const uint64_t n = perft(int(depth) - 1);
            retract_move();
            std::printf("%s: %llu\n", move_to_text(m), (unsigned long long)n);
            total += n;
        }
        std::printf("\n");
    }
    std::printf("Nodes searched: %llu\n", (unsigned long long)total);
    if (bench) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("Time: %.0f ms  NPS: %.0f\n", ms, ms > 0 ? double(total) * 1000.0 / ms : 0.0);
    }
    return 0;
}
