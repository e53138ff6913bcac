// The game as the front ends play it: the result lines of an ended game and
// the console's load of a FEN file as a new game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/makemove.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "search/tt.h"
#include "support.h"

using namespace core;
using namespace notation;
using test_support::placement;
using test_support::play;
using test_support::same;
using test_support::INITIAL_KEY;

namespace {

// Pieces, side, rights and fifty-move clock; no en-passant square.
void place(const std::string& pieces, int side, int rights = 0, int fifty = 0) {
    test_support::place(pieces, side, rights, NO_SQUARE, fifty);
}

// Whether the game has ended, and the result line the front ends print for it.
std::pair<int, std::string> game_end_line() {
    const char* text = frontends::result_text(check_game_over());
    return {text != nullptr ? 1 : 0, text != nullptr ? std::string(text) + "\n" : std::string()};
}

TEST(GameOver, ResultLines) {
    struct Case {
        const char* setup;  // moves from the initial position, or pieces when side >= 0
        int side;
        int fifty;
        int over;
        const char* output;
    };
    const Case cases[] = {
        {"f2f3 e7e5 g2g4 d8h4", -1, 0, 1, "0-1 {-Black mates-}\n"},
        {"e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", -1, 0, 1, "1-0 {-White mates-}\n"},
        {"", -1, 0, 0, ""},
        {"e2e4", -1, 0, 0, ""},
        {"kh8 pg7 ph7 Ra8 Kg1", BLACK, 0, 1, "1-0 {-White mates-}\n"},
        {"ka8 Qb6 Ke1", BLACK, 0, 1, "1/2-1/2 {-Stalemate-}\n"},
        {"Kh1 qf2 kh8", WHITE, 0, 1, "1/2-1/2 {-Stalemate-}\n"},
        {"Kh1 qg2 kh8 pf3", WHITE, 0, 1, "0-1 {-Black mates-}\n"},
        {"Ke1 ke8 Ra1", WHITE, 100, 1, "1/2-1/2 {Draw by fifty move rule}\n"},
        {"Ke1 ke8 Ra1", BLACK, 150, 1, "1/2-1/2 {Draw by fifty move rule}\n"},
        {"Ke1 ke8 Ra1", WHITE, 99, 0, ""},
        {"ka8 Qb6 Ke1", BLACK, 120, 1, "1/2-1/2 {-Stalemate-}\n"},  // no move comes before the clock
        {"Ke1 ke8", WHITE, 0, 0, ""},  // bare kings are no result here
        // The knights out and back: the third return is the draw, not the move before it.
        {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", -1, 0, 0, ""},
        {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", -1, 0, 1, "1/2-1/2 {Draw by repetition}\n"},
    };
    for (const Case& c : cases) {
        if (c.side < 0) {
            frontends::new_game();
            play(c.setup);
        } else {
            place(c.setup, c.side, 0, c.fifty);
        }
        search_ply = 3;  // the test starts its own list at ply 0
        SavedPosition before = save_position();
        before.search_ply = 0;
        const auto [over, out] = game_end_line();
        EXPECT_EQ(over, c.over) << c.setup;
        EXPECT_EQ(out, c.output) << c.setup;
        EXPECT_TRUE(same(save_position(), before)) << c.setup;
    }
    frontends::new_game();
}

class FenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fen_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(dir_.c_str());
        frontends::new_game();
    }
    std::string write(const std::string& name, const std::string& content) {
        const std::string path = dir_ + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        files_.push_back(path);
        return path;
    }
    // The console's load of a file; true when it set the position up.
    static bool load(const std::string& path) {
        return frontends::load_position_file(path.c_str()).result == frontends::LoadResult::LOADED;
    }
    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(FenFiles, LoadsTheFirstRecord) {
    const std::string path = write("two.fen",
                                   "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
                                   "4k3/8/8/8/8/8/8/4K3 w - - 0 30\n");
    ASSERT_EQ(load(path.c_str()), 1);
    EXPECT_EQ(placement(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(ep_square, 20);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(hash_key, 3426749080710797859ULL);
}

TEST_F(FenFiles, ReadsOnlyTheFirst256Bytes) {
    // The full-move number "12" straddles byte 256: only its "1" is read.
    std::string text = "4k3/8/8/8/8/8/8/4K3 w - - 0";
    text.resize(255, ' ');
    text += "12\n";
    ASSERT_EQ(text.find("12"), 255u);
    ASSERT_EQ(load(write("long.fen", text).c_str()), 1);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(placement(), "4k3/8/8/8/8/8/8/4K3");

    // One byte earlier, the whole number lies inside.
    std::string inside = "4k3/8/8/8/8/8/8/4K3 w - - 0";
    inside.resize(254, ' ');
    inside += "12\n";
    ASSERT_EQ(load(write("inside.fen", inside).c_str()), 1);
    EXPECT_EQ(game_ply, 11);

    // A long file with a record at its start.
    std::string big = "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 5 9\n";
    big += std::string(5000, 'x');
    ASSERT_EQ(load(write("big.fen", big).c_str()), 1);
    EXPECT_EQ(castle_rights, 9);
    EXPECT_EQ(fifty_clock, 5);
    EXPECT_EQ(game_ply, 8);
}

// The console's "load" is a new game: the table is cleared. A file that
// cannot be read, or a record refused, changes nothing: position, history
// and table stay.
TEST_F(FenFiles, LoadingAPositionFileClearsTheTable) {
    frontends::new_game();
    search::tt_store(0, 0, 321, search::BOUND_EXACT);
    ASSERT_TRUE(load(write("start.fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")));
    EXPECT_EQ(search::tt_probe(0), search::TT_MISS);
}

TEST_F(FenFiles, FailedLoadsKeepTheGame) {
    struct Case {
        const char* name;
        const char* text;  // null: the file does not exist
        frontends::LoadResult result;
        Unplayable why;
    };
    using frontends::LoadResult;
    const Case cases[] = {
        {"no-such.fen", nullptr, LoadResult::CANNOT_READ, Unplayable::NONE},
        {".", nullptr, LoadResult::CANNOT_READ, Unplayable::NONE},  // a folder opens, but cannot be read
        {"words.fen", "this is not a fen\n", LoadResult::UNREADABLE, Unplayable::NONE},
        {"empty.fen", "", LoadResult::UNREADABLE, Unplayable::NONE},
        {"nine.fen", "9/8/8/8/8/8/8/8 w - - 0 1\n", LoadResult::UNREADABLE, Unplayable::NONE},
        {"seven.fen", "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n", LoadResult::UNREADABLE,
         Unplayable::NONE},
        {"two-kings.fen", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1\n", LoadResult::NOT_PLAYABLE, Unplayable::KING_COUNT},
        {"no-king.fen", "4k3/8/8/8/8/8/8/8 w - - 0 1\n", LoadResult::NOT_PLAYABLE, Unplayable::KING_COUNT},
        {"pawn.fen", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1\n", LoadResult::NOT_PLAYABLE, Unplayable::PAWN_ON_END_RANK},
        {"check.fen", "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1\n", LoadResult::NOT_PLAYABLE,
         Unplayable::OPPONENT_IN_CHECK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontends::new_game();
        ASSERT_TRUE(play_move(find_coordinate_move("e2e4")));
        search::tt_store(0, 0, 321, search::BOUND_EXACT);
        const SavedPosition before = save_position();
        const frontends::PositionLoad load =
            frontends::load_position_file(c.text ? write(c.name, c.text).c_str() : (dir_ + "/" + c.name).c_str());
        EXPECT_EQ(load.result, c.result);
        EXPECT_EQ(load.why, c.why);
        EXPECT_TRUE(save_position() == before);
        EXPECT_NE(search::tt_probe(0), search::TT_MISS);
        // The move behind the position can still be taken back.
        take_back_move();
        EXPECT_EQ(hash_key, INITIAL_KEY);
    }
}

}  // namespace
