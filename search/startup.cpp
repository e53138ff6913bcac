/*
 * Runs the set-up steps of core, evaluation and search in turn.
 */
#include "search/startup.h"

#include "core/attacks.h"
#include "core/hash.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "search/search.h"

namespace search {

bool engine_started = false;

void start_engine() {
    core::build_ray_tables();
    core::init_zobrist_keys();
    core::set_cell_keys();
    eval::init_evaluation();
    init_search();
    // Last, so the flag first turns true after the steps above return.
    engine_started = true;
}

}  // namespace search
