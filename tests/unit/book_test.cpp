// The opening book: sizing from the file's length, loading, and the random
// choice among the records of a position. book_allocate sets up a global
// table (and ends the process when it cannot), so every test frees it and
// puts the globals back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "book/book.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "frontends/settings.h"
#include "notation/movetext.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HEADER = "[Book IO Version: 3.00]";
using test_support::INITIAL_KEY;
constexpr uint64_t AFTER_E4_KEY = 3426749080710797859ULL;
constexpr core::MoveWord E2E4 = core::make_move_word(12, 28, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);
constexpr core::MoveWord D2D4 = core::make_move_word(11, 27, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);
constexpr core::MoveWord G1F3 = core::make_move_word(6, 21, 0, 0);
constexpr core::MoveWord E7E5 = core::make_move_word(52, 36, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);

void append_le64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
}
std::string record(uint64_t key, core::MoveWord move) {
    std::string s;
    append_le64(s, key);
    append_le64(s, move);
    return s;
}

class Book : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_support::make_temp_dir("book");
        std::memcpy(saved_name_, frontends::book_file_name, sizeof saved_name_);
        frontends::new_game();
    }
    void TearDown() override {
        EXPECT_EQ(test_support::printed(book::book_free), "Book memory freed.\n");
        EXPECT_EQ(book::book_table, nullptr);
        book::book_size = 0;
        book::book_megabytes = 0.0f;
        std::memcpy(frontends::book_file_name, saved_name_, sizeof saved_name_);
        fs::remove_all(dir_);
        frontends::new_game();
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string write(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Allocates and loads the named book as the start-up does; returns the
    // load's result and keeps what both printed.
    int open_book(const std::string& name) {
        std::strncpy(frontends::book_file_name, name.c_str(), frontends::BOOK_FILE_NAME_SIZE - 1);
        testing::internal::CaptureStdout();
        frontends::allocate_book(frontends::book_file_name);
        const int loaded = book::book_load(frontends::book_file_name);
        printed_ = testing::internal::GetCapturedStdout();
        return loaded;
    }

    static std::string allocation_lines(int size, const char* megabytes) {
        return std::string("Openning book memory allocated.\nBook size: ") + std::to_string(size) +
               "\tBook memory footprint: " + megabytes + " MB\n";
    }

    core::MoveWord pick(std::string* printed = nullptr) {
        testing::internal::CaptureStdout();
        const core::MoveWord m = book::book_pick_move();
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return m;
    }

    fs::path dir_;
    char saved_name_[frontends::BOOK_FILE_NAME_SIZE];
    std::string printed_;
};

TEST_F(Book, EntryCountFromTheFileLength) {
    EXPECT_EQ(book::book_file_entry_count(path("missing.srg").c_str()), 1);
    EXPECT_EQ(book::book_file_entry_count(""), 1);
    EXPECT_EQ(book::book_file_entry_count(write("empty.srg", "").c_str()), 0);
    EXPECT_EQ(book::book_file_entry_count(write("short.srg", std::string(10, 'x')).c_str()), 0);
    EXPECT_EQ(book::book_file_entry_count(write("header.srg", HEADER).c_str()), 0);
    for (int n : {1, 2, 3, 7, 100}) {
        SCOPED_TRACE(n);
        const std::string records(16 * n, '\x01');
        EXPECT_EQ(book::book_file_entry_count(write("n.srg", HEADER + records).c_str()), n);
        EXPECT_EQ(book::book_file_entry_count(write("n5.srg", HEADER + records + "12345").c_str()), n);
        // 9..15 bytes more make the length reach one more entry
        EXPECT_EQ(book::book_file_entry_count(write("n9.srg", HEADER + records + "123456789").c_str()), n + 1);
    }
}

TEST_F(Book, LoadsEveryRecord) {
    const std::string name = write("three.srg", HEADER + record(INITIAL_KEY, E2E4) + record(AFTER_E4_KEY, E7E5) +
                                                    record(INITIAL_KEY, D2D4));
    ASSERT_EQ(open_book(name), 1);
    EXPECT_EQ(printed_, allocation_lines(3, "0.00") + "Opening book " + name + " loaded!\n");
    ASSERT_EQ(book::book_size, 3);
    EXPECT_EQ(book::book_table[0].key, INITIAL_KEY);
    EXPECT_EQ(book::book_table[0].move, E2E4);
    EXPECT_EQ(book::book_table[1].key, AFTER_E4_KEY);
    EXPECT_EQ(book::book_table[1].move, E7E5);
    EXPECT_EQ(book::book_table[2].key, INITIAL_KEY);
    EXPECT_EQ(book::book_table[2].move, D2D4);
    // After 1. e4 the one record of that position answers.
    ASSERT_TRUE(core::apply_move(E2E4));
    std::string out;
    EXPECT_EQ(pick(&out), E7E5);
    EXPECT_EQ(out, "Choosing move 1 from 1 possible moves in book.\n");
}

TEST_F(Book, FootprintOfALargerBook) {
    std::string records;
    for (int i = 0; i < 62500; ++i) records += record(AFTER_E4_KEY, E7E5);
    ASSERT_EQ(open_book(write("big.srg", HEADER + records)), 1);
    EXPECT_EQ(printed_.substr(0, allocation_lines(62500, "1.00").size()), allocation_lines(62500, "1.00"));
}

TEST_F(Book, OtherVersionIsRefused) {
    const std::string name =
        write("old.srg", std::string("[Book IO Version: 2.00]") + record(INITIAL_KEY, E2E4) + record(INITIAL_KEY, E2E4));
    EXPECT_EQ(open_book(name), 0);
    EXPECT_EQ(printed_, allocation_lines(2, "0.00") + "Cannot read book file " + name +
                            ". The format is not supported by this version of Sorrelgrange.\n"
                            "Please provide a book with IO version: 3.00\n\n");
    std::string out;
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "");
}

TEST_F(Book, OnlyTheVersionCharactersOfTheHeaderCount) {
    const std::string name = write("odd.srg", std::string("Some other header:3.00!") + record(INITIAL_KEY, G1F3));
    ASSERT_EQ(open_book(name), 1);
    EXPECT_EQ(printed_, allocation_lines(1, "0.00") + "Opening book " + name + " loaded!\n");
    std::string out;
    EXPECT_EQ(pick(&out), G1F3);
    EXPECT_EQ(out, "Choosing move 1 from 1 possible moves in book.\n");
}

TEST_F(Book, PartialLastRecordIsDropped) {
    // Five trailing bytes: the table has room for the two whole records only.
    const std::string five = HEADER + record(AFTER_E4_KEY, E7E5) + record(AFTER_E4_KEY, E7E5) + "\x84\xc4\x65\xa7\x42";
    ASSERT_EQ(open_book(write("five.srg", five)), 1);
    EXPECT_EQ(book::book_size, 2);
    EXPECT_EQ(pick(), 0u);  // the initial position is in no whole record
}

TEST_F(Book, UnfilledEntryIsNoRecord) {
    // Twelve trailing bytes hold the initial key and half a move word: the
    // length allows three entries, the load fills two.
    std::string tail = record(INITIAL_KEY, E2E4).substr(0, 12);
    const std::string name =
        write("twelve.srg", HEADER + record(AFTER_E4_KEY, E7E5) + record(AFTER_E4_KEY, E7E5) + tail);
    ASSERT_EQ(open_book(name), 1);
    EXPECT_EQ(printed_, allocation_lines(3, "0.00") + "Opening book " + name + " loaded!\n");
    std::string out;
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "");
    ASSERT_TRUE(core::apply_move(E2E4));
    EXPECT_EQ(pick(&out), E7E5);
    const auto chosen = test_support::between(out, "Choosing move ", "12", " from 2 possible moves in book.\n");
    EXPECT_TRUE(chosen == "1" || chosen == "2") << out;
}

TEST_F(Book, MissingAndEmptyNamesGiveAnEmptyBook) {
    const std::string missing = path("missing.srg");
    EXPECT_EQ(open_book(missing), 0);
    EXPECT_EQ(printed_, allocation_lines(1, "0.00") + "Book file " + missing + " is missing: playing without a book.\n");
    EXPECT_EQ(pick(), 0u);
    test_support::printed(book::book_free);  // freed before the next case; its line is not the point here

    EXPECT_EQ(open_book(""), 0);
    EXPECT_EQ(printed_, allocation_lines(1, "0.00") + "Book file  is missing: playing without a book.\n");
    EXPECT_EQ(pick(), 0u);
}

TEST_F(Book, ShortFilesGiveAnEmptyBook) {
    // A header with no records (a compile without games).
    const std::string header_only = write("header.srg", HEADER);
    EXPECT_EQ(open_book(header_only), 1);
    EXPECT_EQ(printed_, allocation_lines(0, "0.00") + "Opening book " + header_only + " loaded!\n");
    EXPECT_EQ(pick(), 0u);
    test_support::printed(book::book_free);  // freed before the next case; its line is not the point here

    // Shorter than a header: read without a message.
    EXPECT_EQ(open_book(write("ten.srg", "[Book IO V")), 0);
    EXPECT_EQ(printed_, allocation_lines(0, "0.00"));
    EXPECT_EQ(pick(), 0u);
}

TEST_F(Book, ZeroKeyEndsTheBook) {
    const std::string name =
        write("stop.srg", HEADER + record(INITIAL_KEY, E2E4) + record(0, 0) + record(INITIAL_KEY, D2D4));
    ASSERT_EQ(open_book(name), 1);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        core::book_random.seed_with(seed);
        std::string out;
        EXPECT_EQ(pick(&out), E2E4);
        EXPECT_EQ(out, "Choosing move 1 from 1 possible moves in book.\n");
    }
}

TEST_F(Book, ChoiceFollowsTheRecords) {
    // Three records for the initial position, two of them 1. e4; one for another position between them.
    const std::string name = write("choice.srg", HEADER + record(INITIAL_KEY, E2E4) + record(AFTER_E4_KEY, E7E5) +
                                                     record(INITIAL_KEY, D2D4) + record(INITIAL_KEY, E2E4));
    ASSERT_EQ(open_book(name), 1);
    const core::MoveWord by_index[3] = {E2E4, D2D4, E2E4};
    core::book_random.seed_with(20240611);
    std::map<int, int> chosen;
    int e4 = 0;
    constexpr int PICKS = 3000;
    for (int i = 0; i < PICKS; ++i) {
        std::string out;
        const core::MoveWord m = pick(&out);
        const auto number =
            test_support::between(out, "Choosing move ", test_support::DIGITS, " from 3 possible moves in book.\n");
        ASSERT_TRUE(number) << out;
        const int r = std::stoi(*number);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 3);
        ASSERT_EQ(m, by_index[r - 1]) << "move " << r;  // the r-th matching record, in table order
        ++chosen[r];
        if (m == E2E4) ++e4;
    }
    EXPECT_EQ(chosen.size(), 3u);
    // Two records of three: about 2000 of 3000 (a spread of over 5 standard deviations allowed).
    EXPECT_GT(e4, 1870);
    EXPECT_LT(e4, 2130);
    // The same seed gives the same choices.
    core::book_random.seed_with(7);
    const core::MoveWord first = pick();
    core::book_random.seed_with(7);
    EXPECT_EQ(pick(), first);
}

TEST_F(Book, AbsentPositionPrintsNothing) {
    ASSERT_EQ(open_book(write("one.srg", HEADER + record(INITIAL_KEY, E2E4))), 1);
    ASSERT_TRUE(core::apply_move(D2D4));
    std::string out = "unset";
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "");
}

}  // namespace
