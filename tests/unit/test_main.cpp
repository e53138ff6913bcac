// Shared set-up of the unit tests: the engine's start-up (search/startup.h),
// a small table, a new game.
#include <gtest/gtest.h>

#include "core/position.h"
#include "frontends/game.h"
#include "search/startup.h"
#include "search/tt.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        search::start_engine();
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
