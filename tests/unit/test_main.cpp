// Shared set-up of the unit tests: the start-up steps that every module
// relies on (ray tables, keys, the evaluation's weights and the history
// wired into core, a small table, a new game).
#include <gtest/gtest.h>

#include "core/attacks.h"
#include "core/hash.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "frontends/game.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        core::build_ray_tables();
        core::init_zobrist_keys();
        eval::init_evaluation();
        search::init_search();
        search::tt_megabytes = 1;
        ASSERT_TRUE(search::tt_allocate());
        frontends::new_game();
    }
    void TearDown() override { search::tt_free(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
    return RUN_ALL_TESTS();
}
