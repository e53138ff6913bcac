// The settings file: every "#" starts a setting of two words, everything
// else is commentary. Each case is a file, the two settings it gives and
// the one line printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/options.h"
#include "frontends/settings.h"
#include "search/strength.h"
#include "search/tt.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_support::make_temp_dir("ini");
        saved_mb_ = search::tt_megabytes;
        std::memcpy(saved_name_, frontends::book_file_name, sizeof saved_name_);
    }
    void TearDown() override {
        search::tt_megabytes = saved_mb_;
        std::memcpy(frontends::book_file_name, saved_name_, sizeof saved_name_);
        fs::remove_all(dir_);
    }

    // Loads `text` as a settings file (nullptr: no file) after setting both
    // values to something no case gives, so that defaults show.
    void load(const char* text) {
        const std::string name = (dir_ / "sorrelgrange_5_00.ini").string();
        if (text) std::ofstream(name, std::ios::binary) << text;
        search::tt_megabytes = -77;
        std::strcpy(frontends::book_file_name, "stale.srg");
        testing::internal::CaptureStdout();
        frontends::load_settings(name.c_str());
        printed_ = testing::internal::GetCapturedStdout();
        shown_name_ = name;
        found_line_ = name + " found. Loading engine attributes.\n";
        missing_line_ = "No " + name + " file found - setting INI keys to default values.\n";
    }

    fs::path dir_;
    int saved_mb_ = 0;
    char saved_name_[frontends::BOOK_FILE_NAME_SIZE];
    std::string printed_, shown_name_, found_line_, missing_line_;
};

TEST_F(Settings, NoFileGivesTheDefaults) {
    load(nullptr);
    EXPECT_EQ(printed_, missing_line_);
    EXPECT_EQ(search::tt_megabytes, 4);
    EXPECT_STREQ(frontends::book_file_name, "iccf10k.srg");
}

TEST_F(Settings, Files) {
    const std::string longest(frontends::BOOK_FILE_NAME_SIZE - 1, 'b');
    const std::string too_long(frontends::BOOK_FILE_NAME_SIZE, 'b');
    const std::string long_key = "#" + std::string(300, 'K') + " " + std::string(300, 'v') + "\n";
    struct Case {
        std::string text;
        int megabytes;
        std::string book;
        std::string refused = "";  // the table size refused, as it stands in the file
        bool name_refused = false;  // the book name, too long
    };
    const Case cases[] = {
        {"", 4, "iccf10k.srg"},
        {"Table size in megabytes:\n#TRANSPOSITION_TABLE_MEMORY_MB 64\n", 64, "iccf10k.srg"},
        {"Table size in megabytes:\n#TRANSPOSITION_TABLE_MEMORY_MB 64\nBook:\n#OPENING_BOOK_FILENAME mybook.srg\n", 64,
         "mybook.srg"},
        {"#OPENING_BOOK_FILENAME first.srg\n#OPENING_BOOK_FILENAME second.srg\n", 4, "second.srg"},
        {"#TRANSPOSITION_TABLE_MEMORY_MB 8 #TRANSPOSITION_TABLE_MEMORY_MB 16", 16, "iccf10k.srg"},
        // Keys without "#" or in the wrong case are commentary
        {"TRANSPOSITION_TABLE_MEMORY_MB 64\nOPENING_BOOK_FILENAME x.srg\n", 4, "iccf10k.srg"},
        {"#transposition_table_memory_mb 64\n#opening_book_filename x.srg\n", 4, "iccf10k.srg"},
        // A "#" in the commentary takes the next two words, wherever they stand
        {"Size # of the\n#TRANSPOSITION_TABLE_MEMORY_MB 64\n", 64, "iccf10k.srg"},
        {"A # sign\n#OPENING_BOOK_FILENAME lost.srg\n#TRANSPOSITION_TABLE_MEMORY_MB 2\n", 2, "iccf10k.srg"},
        {"#\nTRANSPOSITION_TABLE_MEMORY_MB\n\n  12\n", 12, "iccf10k.srg"},
        {"size:#TRANSPOSITION_TABLE_MEMORY_MB 5\n", 5, "iccf10k.srg"},
        {"##TRANSPOSITION_TABLE_MEMORY_MB 64\n", 4, "iccf10k.srg"},
        // The book name is the rest of the line: a name with blanks is read whole
        {"#OPENING_BOOK_FILENAME\tMy books/Tabbed name.srg \r\n#TRANSPOSITION_TABLE_MEMORY_MB 8\n", 8,
         "My books/Tabbed name.srg"},
        {"#OPENING_BOOK_FILENAME\n  next line.srg\n", 4, "next line.srg"},
        // The size is the value's leading digits
        {"#TRANSPOSITION_TABLE_MEMORY_MB 32MB\n", 32, "iccf10k.srg"},
        {"#TRANSPOSITION_TABLE_MEMORY_MB MB\n", 0, "iccf10k.srg"},
        {"#TRANSPOSITION_TABLE_MEMORY_MB -3\n", -3, "iccf10k.srg"},
        {"#TRANSPOSITION_TABLE_MEMORY_MB 99999999999\n", 4, "iccf10k.srg", "99999999999"},
        // Book names as long as a path fit; a longer one is refused with a
        // line, and no other book is taken in its place
        {"#OPENING_BOOK_FILENAME " + longest + "\n", 4, longest},
        {"#OPENING_BOOK_FILENAME " + too_long + "\n", 4, "", "", true},
        {"#OPENING_BOOK_FILENAME ok.srg\n#OPENING_BOOK_FILENAME " + too_long + "\n", 4, "", "", true},
        // Incomplete settings at the end are ignored
        {"#TRANSPOSITION_TABLE_MEMORY_MB", 4, "iccf10k.srg"},
        {"#OPENING_BOOK_FILENAME a.srg\n#", 4, "a.srg"},
        // Words longer than any buffer
        {long_key + "#TRANSPOSITION_TABLE_MEMORY_MB 6\n", 6, "iccf10k.srg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        load(c.text.c_str());
        const std::string refusal = c.refused.empty() ? ""
                                                      : "TRANSPOSITION_TABLE_MEMORY_MB " + c.refused +
                                                            " cannot be allocated - using the default 4 MB.\n";
        const std::string name_refusal =
            c.name_refused ? "The book name in " + shown_name_ + " is longer than " +
                                 std::to_string(frontends::BOOK_FILE_NAME_SIZE - 1) + " characters: playing without a book.\n"
                           : "";
        EXPECT_EQ(printed_, found_line_ + refusal + name_refusal);
        EXPECT_EQ(search::tt_megabytes, c.megabytes);
        EXPECT_EQ(std::string(frontends::book_file_name), c.book);
    }
}

// The strength: a skill level or a rating, from the console's command and
// the STRENGTH key alike, each setting the whole strength; a refused value
// keeps the strength before it.
struct StrengthState {
    bool limit;
    int rating;
    int skill;
    bool operator==(const StrengthState&) const = default;
};
StrengthState strength_now() {
    const search::Strength& s = frontends::play_strength;
    return {s.limit_strength, s.strength_rating, s.skill_level};
}

class StrengthSetting : public Settings {
protected:
    void SetUp() override {
        Settings::SetUp();
        kept_ = strength_now();
    }
    void TearDown() override {
        frontends::play_strength = {kept_.limit, kept_.rating, kept_.skill};
        Settings::TearDown();
    }
    StrengthState kept_{};
};

TEST_F(StrengthSetting, ValuesAreSkillLevelsOrRatings) {
    constexpr int LOW = search::STRENGTH_RATING_MIN, HIGH = search::STRENGTH_RATING_MAX;
    const StrengthState before{true, LOW + 1, 7};
    struct Case {
        std::string value;
        bool taken;
        StrengthState after;
    };
    const Case cases[] = {
        {"0", true, {false, HIGH, 0}},
        {"20", true, {false, HIGH, 20}},
        {"13", true, {false, HIGH, 13}},
        {std::to_string(LOW), true, {true, LOW, 20}},
        {std::to_string(HIGH), true, {true, HIGH, 20}},
        {"21", false, before},
        {"-1", false, before},
        {std::to_string(LOW - 1), false, before},
        {std::to_string(HIGH + 1), false, before},
        {"99999999999999", false, before},
        {"5.5", false, before},
        {"5x", false, before},
        {"x", false, before},
        {"", false, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        frontends::play_strength = {before.limit, before.rating, before.skill};
        EXPECT_EQ(frontends::set_strength(c.value), c.taken);
        EXPECT_TRUE(strength_now() == c.after);
    }
}

TEST_F(StrengthSetting, TheSettingsKey) {
    constexpr int HIGH = search::STRENGTH_RATING_MAX;
    const std::string rating = std::to_string(search::STRENGTH_RATING_MIN + 100);
    struct Case {
        std::string text;
        StrengthState after;
    };
    const Case cases[] = {
        {"", {false, HIGH, 20}},
        {"#STRENGTH 4\n", {false, HIGH, 4}},
        {"#STRENGTH " + rating + "\n", {true, std::stoi(rating), 20}},
        {"#STRENGTH 4\n#STRENGTH 99\n", {false, HIGH, 4}},
        {"#STRENGTH 99\n", {false, HIGH, 20}},
        {"#strength 4\n", {false, HIGH, 20}},
        {"#STRENGTH 3 #TRANSPOSITION_TABLE_MEMORY_MB 16\n", {false, HIGH, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frontends::play_strength = {true, 0, -5};
        load(c.text.c_str());
        const search::Strength& s = frontends::play_strength;
        EXPECT_TRUE(strength_now() == c.after) << s.limit_strength << " " << s.strength_rating << " " << s.skill_level;
    }
}

}  // namespace
