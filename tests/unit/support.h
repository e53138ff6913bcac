// Helpers shared by the unit tests: positions written piece by piece or
// played from moves, the board read back as FEN placement text, what a call
// prints and output with a varying part, temporary folders, and the limits
// of the tests' searches.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/setup.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "search/driver.h"
#include "search/search.h"

#include <unistd.h>

namespace test_support {

// The key and the placement of the initial position.
constexpr uint64_t INITIAL_KEY = 87943689328544900ULL;
constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// The numbers behind the random games of the tests: a linear congruential
// generator, so that a seed gives the same games on every machine.
struct GameDice {
    uint32_t seed;
    uint32_t next() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    }
};

// The legal moves of the position on the board, in generation order.
inline std::vector<core::MoveWord> legal_root_moves() {
    core::generate_root_moves();
    std::vector<core::MoveWord> legal;
    for (int i = core::ply_list_start[0]; i < core::ply_list_end[0]; ++i)
        if (core::try_move(core::move_stack[i].move)) legal.push_back(core::move_stack[i].move);
    return legal;
}

// The moves of a text like "e2e4 e7e5" played from the position on the
// board, in coordinate text; fails the test at a move that is not legal.
inline void play(std::string_view moves) {
    std::istringstream in{std::string(moves)};
    std::string w;
    while (in >> w) {
        const core::MoveWord m = notation::find_coordinate_move(w);
        ASSERT_NE(m, 0u) << w << " is not a legal move";
        ASSERT_EQ(core::play_move(m), 1u) << w << " refused";
    }
}

// What `f()` prints on standard output.
template <class F>
std::string printed(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

// "e4" -> 28; checks nothing.
inline int sq(std::string_view s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// "Ke1 ra8 Pe4": upper case White, lower case Black, on an otherwise empty
// board after a new game; then the given state, a fresh key, cleared
// history scores and generation at ply 0.
inline void place(const std::string& pieces, int side = core::WHITE, int rights = 0, int ep = core::NO_SQUARE,
                  int fifty = 0) {
    using namespace core;
    frontends::new_game();
    clear_board();
    std::istringstream in(pieces);
    std::string w;
    while (in >> w) {
        const char c = w[0];
        const int color = (c >= 'a' && c <= 'z') ? BLACK : WHITE;
        const int kind = int(PIECE_LETTERS.find(char(c & ~32)));
        put_cell(sq(w.substr(1)), {int8_t(kind), int8_t(color)});
    }
    side_to_move = side;
    opponent = other(side);
    castle_rights = rights;
    ep_square = ep;
    fifty_clock = fifty;
    hash_key = compute_hash();
    std::memset(search::history_scores, 0, sizeof search::history_scores);
    search_ply = 0;
}

// The whole position (core::save_position) compared with another, naming
// the fields that differ.
inline ::testing::AssertionResult same(const core::SavedPosition& a, const core::SavedPosition& b) {
    if (a == b) return ::testing::AssertionSuccess();
    auto out = ::testing::AssertionFailure() << "position differs:";
    if (a.board != b.board) out << " board";
    const std::pair<const char*, std::pair<long long, long long>> fields[] = {
        {"side_to_move", {a.side_to_move, b.side_to_move}},
        {"opponent", {a.opponent, b.opponent}},
        {"castle_rights", {a.castle_rights, b.castle_rights}},
        {"ep_square", {a.ep_square, b.ep_square}},
        {"fifty_clock", {a.fifty_clock, b.fifty_clock}},
        {"hash_key", {(long long)a.hash_key, (long long)b.hash_key}},
        {"game_ply", {a.game_ply, b.game_ply}},
        {"history_floor", {a.history_floor, b.history_floor}},
        {"search_ply", {a.search_ply, b.search_ply}},
    };
    for (const auto& [name, values] : fields)
        if (values.first != values.second) out << " " << name << " " << values.first << "/" << values.second;
    return out;
}

// The board as a FEN placement; a cell that breaks the kind/colour rule
// shows as '?'.
inline std::string placement() {
    using namespace core;
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int gap = 0;
        for (int f = 0; f < 8; ++f) {
            const BoardCell c = board[r * 8 + f];
            if (c.color == NO_COLOR && c.kind == EMPTY) {
                ++gap;
                continue;
            }
            if (gap) out += char('0' + gap);
            gap = 0;
            if ((c.kind == EMPTY) != (c.color == NO_COLOR)) out += '?';
            else out += piece_char(c);
        }
        if (gap) out += char('0' + gap);
        if (r) out += '/';
    }
    return out;
}

// What stands between `before` and `after` when `text` is exactly `before`,
// one or more characters of `allowed`, then `after`; nothing otherwise.
// For output with a varying part: between(out, "Choosing move ", DIGITS,
// " from 3 possible moves in book.\n") is the number chosen.
constexpr std::string_view DIGITS = "0123456789";
inline std::optional<std::string> between(std::string_view text, std::string_view before, std::string_view allowed,
                                          std::string_view after) {
    if (text.size() <= before.size() + after.size() || text.substr(0, before.size()) != before ||
        text.substr(text.size() - after.size()) != after)
        return std::nullopt;
    const std::string_view middle = text.substr(before.size(), text.size() - before.size() - after.size());
    if (middle.find_first_not_of(allowed) != std::string_view::npos) return std::nullopt;
    return std::string(middle);
}

// A new, empty folder under the system's temporary folder, unique to this
// process and call; the caller removes it.
inline std::filesystem::path make_temp_dir(const std::string& tag) {
    static int serial = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("sorrelgrange-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    return dir;
}

// The limits the tests' searches run with: a test that sets them starts
// from the defaults (DriverSettings) and leaves the defaults behind.
inline search::SearchLimits limits;
// The defaults of the limits for the test, and the driver's ceilings put
// back after it.
struct DriverSettings {
    uint64_t capture_nodes = search::capture_node_ceiling;
    DriverSettings() { limits = {}; }
    ~DriverSettings() {
        limits = {};
        search::capture_node_ceiling = capture_nodes;
    }
};

}  // namespace test_support
