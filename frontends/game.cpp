#include "frontends/game.h"

#include "book/fen.h"
#include "core/position.h"
#include "search/tt.h"

namespace frontends {

void new_game() {
    core::reset_position();
    search::tt_clear();
}

bool load_position_file(const char* name) {
    search::tt_clear();
    return book::load_fen_file(name) != 0;
}

}  // namespace frontends
