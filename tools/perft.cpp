// sorrelgrange-perft "<FEN>" <depth> [--bench]
// Counts the leaf nodes of the legal move tree with the engine's own
// generator and make/retract, divided by root move in generation order.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/attacks.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "core/position.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "util/text.h"

using namespace core;
using namespace notation;

namespace {

int usage() {
    std::fprintf(stderr, "usage: sorrelgrange-perft \"<FEN>\" <depth> [--bench]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    bool bench = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bench") == 0)
            bench = true;
        else
            return usage();
    }
    long long depth = 0;
    if (!util::TextCursor{argv[2]}.whole_number(depth) || depth < 0 || depth > MAX_PLY - 2) {
        std::fprintf(stderr, "sorrelgrange-perft: depth must be a number from 0 to %d\n", MAX_PLY - 2);
        return 2;
    }
    build_ray_tables();
    init_zobrist_keys();
    if (!notation::parse_fen(argv[1])) {
        std::fprintf(stderr, "sorrelgrange-perft: cannot read the FEN \"%s\"\n", argv[1]);
        return 1;
    }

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
