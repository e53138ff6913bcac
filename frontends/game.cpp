#include "frontends/game.h"

#include <cstdio>

#include "core/position.h"
#include "notation/fen.h"
#include "search/tt.h"

namespace frontends {

bool allocate_table() {
    if (!search::tt_allocate()) {
        std::printf("Transposition table memory allocation failed!!!\n");
        return false;
    }
    std::printf("Transposition table memory allocated.\n");
    std::printf("Table size: %d\tTable memory footprint: %d MB\n", search::tt_entry_count, search::tt_megabytes);
    return true;
}

void new_game() {
    core::reset_position();
    search::tt_clear();
}

bool load_position_file(const char* name) {
    search::tt_clear();
    return notation::load_fen_file(name) != 0;
}

}  // namespace frontends
