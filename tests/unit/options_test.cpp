// The option table: each option's lines in both protocols and its values
// read back through the table, as UCI and xboard give them.
#include <gtest/gtest.h>

#include <string>

#include "frontends/game.h"
#include "frontends/options.h"
#include "frontends/settings.h"
#include "search/strength.h"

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
        if (!o.in_xboard) {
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

}  // namespace
