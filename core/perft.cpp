#include "core/perft.h"

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"

namespace core {

uint64_t perft(int depth) {
    if (depth == 0) return 1;
    generate_moves();
    const int p = search_ply;
    uint64_t nodes = 0;
    // The last ply is counted, not made, when the legality test can answer.
    if (depth == 1 && piece_counts[side_to_move][KING] == 1) {
        const LegalityTest test = legality_test();
        for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) nodes += is_legal(test, move_stack[i].move);
        return nodes;
    }
    for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) {
        if (!apply_move(move_stack[i].move)) continue;
        nodes += perft(depth - 1);
        retract_move();
    }
    return nodes;
}

}  // namespace core
