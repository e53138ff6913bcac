#include "core/perft.h"

#include "core/legal_count.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "util/cpu.h"

namespace core {

namespace {

// The plain build of the count; the one with the population count
// instruction is in core/perft_popcnt.cpp.
uint64_t count_legal_moves_plain(const LegalityTest& t) { return legal_count::count_legal_moves(t); }

uint64_t count_legal_moves(const LegalityTest& t) {
#if SORRELGRANGE_X86_KERNELS
    if (util::cpu::features.popcnt) return legal_count::count_legal_moves_popcnt(t);
#endif
    return count_legal_moves_plain(t);
}

}  // namespace

uint64_t perft(int depth) {
    if (depth == 0) return 1;
    // The last ply is counted, not made, when the legality test can answer;
    // out of check without listing the moves (far from the end of the
    // move stack, where the generator would start dropping moves).
    if (depth == 1 && piece_counts[side_to_move][KING] == 1 && game_ply < UNDO_CAPACITY) {
        const LegalityTest test = legality_test();
        if (!test.in_check && search_ply < MAX_PLY - 1 && ply_list_start[search_ply] < MOVE_STACK_SIZE - 4096)
            return count_legal_moves(test);
    }
    generate_moves();
    const int p = search_ply;
    uint64_t nodes = 0;
    if (depth == 1 && piece_counts[side_to_move][KING] == 1) {
        const LegalityTest test = legality_test();
        for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) nodes += is_legal(test, move_stack[i].move);
        return nodes;
    }
    // The moves are made with the pins of the position at hand: most need
    // no attack test.
    const LegalityTest test = making_test();
    for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) {
        if (!apply_generated_move(test, move_stack[i].move)) continue;
        nodes += perft(depth - 1);
        retract_move();
    }
    return nodes;
}

}  // namespace core
