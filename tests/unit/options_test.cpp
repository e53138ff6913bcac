// The option table: each option's lines in both protocols and its values
// read back through the table, as UCI and xboard give them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "frontends/game.h"
#include "frontends/options.h"
#include "frontends/settings.h"
#include "search/driver.h"
#include "search/strength.h"
#include "util/text.h"

namespace {

using frontends::Option;
using frontends::OptionKind;

// The strength and UCI's own options back as they were after a test.
struct OptionValues {
    search::Strength strength = frontends::play_strength;
    ~OptionValues() {
        frontends::play_strength = strength;
        frontends::reset_uci_options();
    }
};

// Each check and spin takes its shown default back in both protocols and
// keeps it; a value past its range is refused with the one text of the
// table (xboard words its refusal itself).
TEST(Options, ShownDefaultsAreTakenBackAndOutOfRangeRefused) {
    OptionValues keep;
    int xboard_lines = 0;
    for (const Option& o : frontends::options()) {
        if (o.name == nullptr) continue;  // no protocol option (see below)
        SCOPED_TRACE(o.name);
        const std::string line = frontends::uci_option_line(o);
        EXPECT_EQ(line.rfind(std::string("option name ") + o.name + " type ", 0), 0u) << line;
        if (o.kind != OptionKind::CHECK && o.kind != OptionKind::SPIN) continue;
        if (o.name == std::string("Hash")) continue;  // setting it reallocates the table
        const long long shown = o.shown();
        std::string why;
        const std::string text = o.kind == OptionKind::CHECK ? (shown ? "TRUE" : "false") : std::to_string(shown);
        EXPECT_TRUE(frontends::set_option_from_uci(o, text, why)) << why;
        EXPECT_EQ(o.shown(), shown);
        const std::string past = std::to_string(o.max + 1);
        EXPECT_FALSE(frontends::set_option_from_uci(o, past, why));
        if (o.kind == OptionKind::SPIN)
            EXPECT_EQ(why, std::string(o.name) + " must be " + std::to_string(o.min) + " to " + std::to_string(o.max) +
                               o.unit + ", not \"" + past + "\"");
        else
            EXPECT_EQ(why, std::string(o.name) + " must be true or false, not \"" + past + "\"");
        EXPECT_EQ(o.shown(), shown);
        if (o.xboard != frontends::XboardUse::OPTION) {
            EXPECT_EQ(frontends::find_xboard_option(o.name), nullptr);
            continue;
        }
        ++xboard_lines;
        EXPECT_EQ(frontends::find_xboard_option(o.name), &o);
        EXPECT_TRUE(frontends::set_option_from_xboard(o, std::to_string(shown)));
        EXPECT_FALSE(frontends::set_option_from_xboard(o, past));
        EXPECT_FALSE(frontends::set_option_from_xboard(o, std::to_string(shown) + "x"));
        EXPECT_EQ(o.shown(), shown);
    }
    EXPECT_EQ(xboard_lines, 3);
}

// UCI finds a name in any case; xboard only as it is written.
TEST(Options, NamesAsEachProtocolReadsThem) {
    EXPECT_NE(frontends::find_option_any_case("skill level"), nullptr);
    EXPECT_EQ(frontends::find_option_any_case("Skill"), nullptr);
    EXPECT_EQ(frontends::find_xboard_option("skill level"), nullptr);
    EXPECT_EQ(frontends::xboard_option_line(*frontends::find_xboard_option("Skill Level")),
              "feature option=\"Skill Level -spin " + std::to_string(frontends::play_strength.skill_level) + " 0 20\"");
}

// Each front end finds every row by the name it has there, and only there;
// the settings file's keys and the console's words are the table's.
TEST(Options, EveryRowIsFoundByEachOfItsNames) {
    using frontends::XboardUse;
    std::vector<std::string> keys, words, xboard_commands;
    for (const Option& o : frontends::options()) {
        SCOPED_TRACE(o.name ? o.name : o.settings_key ? o.settings_key : o.console_word ? o.console_word : "?");
        EXPECT_TRUE(o.name != nullptr || o.settings_key != nullptr || o.console_word != nullptr);
        if (o.name != nullptr) {
            EXPECT_EQ(frontends::find_option_any_case(o.name), &o);
        }
        if (o.xboard == XboardUse::OPTION) {
            ASSERT_NE(o.name, nullptr);
            EXPECT_EQ(frontends::find_xboard_option(o.name), &o);
        }
        if (o.settings_key != nullptr) {
            keys.push_back(o.settings_key);
            EXPECT_EQ(frontends::find_settings_key(o.settings_key), &o);
            EXPECT_TRUE(o.start_with != nullptr && o.start_default != nullptr);
        }
        if (o.console_word != nullptr) {
            words.push_back(o.console_word);
            EXPECT_EQ(frontends::find_console_word(o.console_word), &o);
            EXPECT_TRUE(o.kind == OptionKind::LEVEL_OR_RATING || (o.kind == OptionKind::SPIN && o.set != nullptr));
        }
        if (o.xboard == XboardUse::COMMAND) {
            ASSERT_NE(o.console_word, nullptr);
            xboard_commands.push_back(o.console_word);
            EXPECT_EQ(frontends::find_xboard_command(o.console_word), &o);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"TRANSPOSITION_TABLE_MEMORY_MB", "OPENING_BOOK_FILENAME", "STRENGTH"}));
    EXPECT_EQ(words, (std::vector<std::string>{"strength", "st", "sd"}));
    EXPECT_EQ(xboard_commands, (std::vector<std::string>{"st", "sd"}));
    // Exact words only: the console and the settings file do not fold case.
    EXPECT_EQ(frontends::find_settings_key("strength"), nullptr);
    EXPECT_EQ(frontends::find_console_word("ST"), nullptr);
    EXPECT_EQ(frontends::find_xboard_command("strength"), nullptr);
    EXPECT_EQ(frontends::find_option_any_case("st"), nullptr);
}

// "st N" as the console and xboard read N: the number a word starts with,
// from 1 up; beyond int the console refuses it and xboard reads int's
// bound, as it reads every number. "sd" reads alike.
TEST(Options, SearchLimitsAsTheConsoleAndXboardReadThem) {
    const search::SearchLimits saved = frontends::play_limits;
    constexpr long long NONE = -1;  // refused: the limit stays
    struct Case {
        const char* text;
        long long console, xboard;  // seconds taken, or NONE
    };
    const Case cases[] = {
        {"5", 5, 5},
        {"5x", 5, 5},
        {"+7", 7, 7},
        {" 3", 3, 3},
        {"2147483647", INT_MAX, INT_MAX},
        {"2147483648", NONE, INT_MAX},
        {"0", NONE, NONE},
        {"-1", NONE, NONE},
        {"x5", NONE, NONE},
        {"", NONE, NONE},
    };
    const Option& st = *frontends::find_console_word("st");
    const Option& sd = *frontends::find_console_word("sd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frontends::play_limits.time_budget_ms = 123;
        EXPECT_EQ(frontends::set_option_from_console(st, c.text), c.console != NONE);
        EXPECT_EQ(frontends::play_limits.time_budget_ms, c.console == NONE ? 123 : c.console * 1000);
        frontends::play_limits.time_budget_ms = 123;
        util::TextCursor args{c.text};
        EXPECT_EQ(frontends::set_command_from_xboard(st, args), c.xboard != NONE);
        EXPECT_EQ(frontends::play_limits.time_budget_ms, c.xboard == NONE ? 123 : c.xboard * 1000);
        frontends::play_limits.depth_limit = 77;
        EXPECT_EQ(frontends::set_option_from_console(sd, c.text), c.console != NONE);
        EXPECT_EQ(frontends::play_limits.depth_limit, c.console == NONE ? 77 : c.console);
    }
    frontends::play_limits = saved;
}

}  // namespace
