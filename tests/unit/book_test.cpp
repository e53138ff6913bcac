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
#include "book/polyglot.h"
#include "core/hash.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "frontends/settings.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The header is 23 bytes long, so the records start at byte 23, and the tests here build each file
// as these 23 bytes followed by 16-byte records.
constexpr const char* HEADER = "[Book IO Version: 3.00]";
using test_support::INITIAL_KEY;
// Must equal the hash the engine reaches by playing E2E4 from the initial position. The tests
// store records under this key and then find them by making that move on the board.
constexpr uint64_t AFTER_E4_KEY = 3426749080710797859ULL;
// Squares count from a1 = 0 along each rank, file + 8 * rank: e2 is 4 + 8 * 1 = 12 and e4 is 4 + 8
// * 3 = 28. The flags belong to the word, and picks are compared as whole words, so a move with
// other flags would not match.
constexpr core::MoveWord E2E4 = core::make_move_word(12, 28, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);
constexpr core::MoveWord D2D4 = core::make_move_word(11, 27, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);
constexpr core::MoveWord G1F3 = core::make_move_word(6, 21, 0, 0);
constexpr core::MoveWord E7E5 = core::make_move_word(52, 36, 0, core::MOVE_DOUBLE_PUSH | core::MOVE_PAWN);

// Writes the low byte first whatever the host's byte order: 0x0102 becomes 02 01 and six zero
// bytes.
void append_le64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
}
// One book record as it lies in the file: 8 bytes of key, then the move widened to 8 bytes, 16 in
// all.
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
        saved_format_ = book::book_format;
        frontends::new_game();
    }
    void TearDown() override {
        EXPECT_EQ(test_support::printed(book::book_free), "Book memory freed.\n");
        EXPECT_EQ(book::book_table, nullptr);
        book::book_size = 0;
        book::book_megabytes = 0.0f;
        // A polyglot book leaves the format behind it when it is freed.
        book::book_format = saved_format_;
        std::memcpy(frontends::book_file_name, saved_name_, sizeof saved_name_);
        fs::remove_all(dir_);
        frontends::new_game();
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed to a reader.
    std::string write(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Allocates and loads the named book as the start-up does; returns the
    // load's result and keeps what both printed.
    int open_book(const std::string& name) {
        // strncpy fills the rest of its range with zeros, so nothing of a longer earlier name
        // remains behind a shorter one.
        std::strncpy(frontends::book_file_name, name.c_str(), frontends::BOOK_FILE_NAME_SIZE - 1);
        testing::internal::CaptureStdout();
        // The table is sized from the file before the load fills it, so the allocation lines come
        // first in printed_, even when the load then fails.
        frontends::allocate_book(frontends::book_file_name);
        const int loaded = book::book_load(frontends::book_file_name);
        printed_ = testing::internal::GetCapturedStdout();
        return loaded;
    }

    // Compared byte for byte with the program's output, so spelling, tab and line ends all count.
    // The megabytes are passed as text to pin the two decimals.
    static std::string allocation_lines(int size, const char* megabytes) {
        return std::string("Openning book memory allocated.\nBook size: ") + std::to_string(size) +
               "\tBook memory footprint: " + megabytes + " MB\n";
    }

    // Captures on every call, wanted or not, which keeps the picks out of the test log. GoogleTest
    // allows one stdout capture at a time, so it must not be called while another is open.
    core::MoveWord pick(std::string* printed = nullptr) {
        testing::internal::CaptureStdout();
        const core::MoveWord m = book::book_pick_move();
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return m;
    }

    fs::path dir_;
    char saved_name_[frontends::BOOK_FILE_NAME_SIZE];
    book::BookFormat saved_format_ = book::BookFormat::SRG;
    std::string printed_;
};

TEST_F(Book, EntryCountFromTheFileLength) {
    // A file that cannot be opened counts as one entry, while a file too short for any record
    // counts as none.
    EXPECT_EQ(book::book_file_entry_count(path("missing.srg").c_str()), 1);
    EXPECT_EQ(book::book_file_entry_count(""), 1);
    EXPECT_EQ(book::book_file_entry_count(write("empty.srg", "").c_str()), 0);
    EXPECT_EQ(book::book_file_entry_count(write("short.srg", std::string(10, 'x')).c_str()), 0);
    EXPECT_EQ(book::book_file_entry_count(write("header.srg", HEADER).c_str()), 0);
    for (int n : {1, 2, 3, 7, 100}) {
        SCOPED_TRACE(n);
        // Only the length matters here, so the record bytes are arbitrary.
        const std::string records(16 * n, '\x01');
        EXPECT_EQ(book::book_file_entry_count(write("n.srg", HEADER + records).c_str()), n);
        // For n = 1 the file has 23 + 16 + 5 = 44 bytes and still counts one entry; with nine
        // extra bytes it has 48 and counts two.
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
    // Stops the test before the table is indexed if fewer entries were allocated.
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
    // 62500 records of 16 bytes are 1,000,000 bytes. The expected 1.00 shows that a megabyte is
    // 10^6 bytes here; with 2^20 it would print 0.95.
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
    // Both records are for the position on the board, so a pick of 0 shows that a refused file
    // leaves nothing usable in the table.
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "");
}

TEST_F(Book, OnlyTheVersionCharactersOfTheHeaderCount) {
    // This header is also 23 bytes long and has 3.00 at offsets 18 to 21, the same place as in
    // HEADER.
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
    // The third record matches the position too but lies behind the zero key. Were it counted, the
    // line would say 2 moves, and some seeds could pick D2D4.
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
    // A non-empty start value proves that pick overwrote it with an empty capture.
    std::string out = "unset";
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "");
}

// ---- The twin of a position set up without its en-passant square

// The engine's key of the position of `fen`.
uint64_t key_of(const std::string& fen) {
    frontends::new_game();
    EXPECT_EQ(notation::set_up_fen_record(fen), notation::FenRecord::SET_UP) << fen;
    return core::hash_key;
}

TEST_F(Book, FenWithoutTheSquareFindsTheRecordsWithIt) {
    struct TwinCase {
        const char* recorded;  // the position the book's record was made in
        const char* asked;     // the same board as a GUI may send it
        const char* move;      // the record's move
        bool found;
        const char* why;
    };
    const TwinCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e7e5", true, "after 1. e4"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "g1f3", true, "after a push of Black's"},
        {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1", "d4d3", true,
         "d4xe3 would leave the king to the rook: the same position"},
        {"8/8/8/8/k2pP3/8/8/4K3 b - e3 0 1", "8/8/8/8/k2pP3/8/8/4K3 b - - 0 1", "d4d3", false,
         "d4xe3 is possible with the square and not without: another position"},
        {"4k3/8/8/8/4P3/8/4P3/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/4P3/4K3 b - - 0 1", "e8d7", false,
         "a pawn on e2: e4 did not come from there"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e1d2", false,
         "White to move: White did not move last"},
    };
    for (const TwinCase& c : cases) {
        SCOPED_TRACE(c.why);
        const uint64_t key = key_of(c.recorded);
        const core::MoveWord m = notation::find_coordinate_move(c.move);
        ASSERT_NE(m, 0u);
        ASSERT_EQ(open_book(write("twin.srg", HEADER + record(key, m))), 1);
        key_of(c.asked);
        std::string out;
        EXPECT_EQ(pick(&out), c.found ? m : 0u);
        EXPECT_EQ(out, c.found ? "Choosing move 1 from 1 possible moves in book.\n" : "");
        // The position as recorded finds its record in any case.
        key_of(c.recorded);
        EXPECT_EQ(pick(), m);
        test_support::printed(book::book_free);
    }
}

TEST_F(Book, BothTwinsCount) {
    // After 1. e4 e5 2. Nf3 (no square) and after 1. Nf3 e5 2. e4 (e3): one position.
    const uint64_t plain = key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    const uint64_t pushed = key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 2");
    const core::MoveWord b8c6 = core::make_move_word(57, 42, 0, 0), g8f6 = core::make_move_word(62, 45, 0, 0);
    ASSERT_EQ(open_book(write("both.srg", HEADER + record(plain, b8c6) + record(pushed, g8f6))), 1);
    key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    std::string out;
    const core::MoveWord m = pick(&out);
    EXPECT_TRUE(m == b8c6 || m == g8f6);
    EXPECT_TRUE(out == "Choosing move 1 from 2 possible moves in book.\n" ||
                out == "Choosing move 2 from 2 possible moves in book.\n")
        << out;
    // With the square set, only its own record.
    key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 2");
    EXPECT_EQ(pick(&out), g8f6);
    EXPECT_EQ(out, "Choosing move 1 from 1 possible moves in book.\n");
}

// ---- Polyglot books

constexpr uint64_t PG_INITIAL = 0x463b96181691fc9cULL;
constexpr uint16_t PG_E2E4 = 12 << 6 | 28, PG_D2D4 = 11 << 6 | 27, PG_G1F3 = 6 << 6 | 21, PG_E1E2 = 4 << 6 | 12;

std::string pg_entry(uint64_t key, uint16_t move, uint16_t weight) {
    unsigned char bytes[16];
    book::write_polyglot_entry({key, move, weight, 0}, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), 16);
}

TEST_F(Book, PolyglotChoiceFollowsTheWeights) {
    // 3 : 1 : 0, and an entry of another position before them.
    const std::string name = write("weights.bin", pg_entry(1, PG_G1F3, 9) + pg_entry(PG_INITIAL, PG_E2E4, 3) +
                                                      pg_entry(PG_INITIAL, PG_D2D4, 1) + pg_entry(PG_INITIAL, PG_G1F3, 0));
    ASSERT_EQ(open_book(name), 1);
    EXPECT_EQ(printed_, "Polyglot book: 4 entries, searched in the file.\nOpening book " + name + " loaded!\n");
    EXPECT_EQ(book::book_format, book::BookFormat::POLYGLOT);
    const core::MoveWord by_index[3] = {E2E4, D2D4, G1F3};
    std::map<int, int> chosen;
    core::book_random.seed_with(20261230);
    constexpr int PICKS = 4000;
    for (int i = 0; i < PICKS; ++i) {
        std::string out;
        const core::MoveWord m = pick(&out);
        const auto number = test_support::between(out, "Choosing move ", test_support::DIGITS,
                                                  " from 3 possible moves in book.\n");
        ASSERT_TRUE(number) << out;
        const int r = std::stoi(*number);
        ASSERT_EQ(m, by_index[r - 1]);
        ++chosen[r];
    }
    EXPECT_EQ(chosen[3], 0);  // weight 0 beside others: never
    // 3000 of 4000 expected (5 standard deviations: 137)
    EXPECT_GT(chosen[1], 2863);
    EXPECT_LT(chosen[1], 3137);
    test_support::printed(book::book_free);

    // All of weight 0: each alike.
    ASSERT_EQ(open_book(write("zeros.bin", pg_entry(PG_INITIAL, PG_E2E4, 0) + pg_entry(PG_INITIAL, PG_D2D4, 0))), 1);
    std::map<core::MoveWord, int> moves;
    for (int i = 0; i < 200; ++i) ++moves[pick()];
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_GT(moves[E2E4], 50);
    EXPECT_GT(moves[D2D4], 50);
}

TEST_F(Book, PolyglotEntryOfAnIllegalMoveIsSkipped) {
    ASSERT_EQ(open_book(write("illegal.bin", pg_entry(PG_INITIAL, PG_E1E2, 50) + pg_entry(PG_INITIAL, PG_D2D4, 1))), 1);
    std::string out;
    EXPECT_EQ(pick(&out), D2D4);
    EXPECT_EQ(out,
              "Book move e1e2 is not legal in this position: skipped.\n"
              "Choosing move 1 from 1 possible moves in book.\n");
    test_support::printed(book::book_free);
    ASSERT_EQ(open_book(write("only.bin", pg_entry(PG_INITIAL, PG_E1E2, 50))), 1);
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "Book move e1e2 is not legal in this position: skipped.\n");
}

TEST_F(Book, DamagedPolyglotBooksAreRefused) {
    struct Damaged {
        const char* name;
        std::string bytes;
        std::string line;
    };
    const std::string two = pg_entry(PG_INITIAL, PG_E2E4, 1) + pg_entry(PG_INITIAL + 1, PG_D2D4, 1);
    const Damaged cases[] = {
        {"cut.bin", two.substr(0, 20), "its 20 bytes are not a whole number of 16-byte entries."},
        {"reversed.bin", two.substr(16) + two.substr(0, 16), "its keys are out of order at entry 1."},
        {"text.bin", "no book at all\n", "its 15 bytes are not a whole number of 16-byte entries."},
        {"noise.dat", std::string("\xff\x01\x02\x03\x04\x05\x06\x07zzzzzzzz") + std::string(16, '\0'),
         "its keys are out of order at entry 1."},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = write(c.name, c.bytes);
        EXPECT_EQ(open_book(name), 0);
        EXPECT_EQ(printed_, "Book file " + name + " is not a polyglot book: " + c.line + " Playing without a book.\n");
        EXPECT_EQ(pick(), 0u);
        test_support::printed(book::book_free);
    }
    // Text that is no whole number of entries, not named .bin: an .srg book of another version, as before.
    const std::string other = write("other.srg", "not a book, too short\n");
    EXPECT_EQ(open_book(other), 0);
    EXPECT_EQ(printed_, allocation_lines(0, "0.00"));
}

// A book over 16 MB is checked by samples when opened; a fault between them
// shows on the probe that meets it, which then closes the book.
TEST_F(Book, LargePolyglotBookOutOfOrderAlongAProbe) {
    constexpr int64_t N = (int64_t(1) << 20) + 1;
    std::string bytes(size_t(N) * 16, '\0');
    const uint64_t step = UINT64_MAX / uint64_t(N);
    for (int64_t i = 0; i < N; ++i) {
        unsigned char* at = reinterpret_cast<unsigned char*>(&bytes[size_t(i) * 16]);
        book::write_polyglot_entry({uint64_t(i) * step, PG_G1F3, 1, 0}, at);
    }
    // A sampled entry (the last is one) out of order: refused at once.
    std::string sampled = bytes;
    book::write_polyglot_entry({0, PG_G1F3, 1, 0}, reinterpret_cast<unsigned char*>(&sampled[size_t(N - 1) * 16]));
    EXPECT_EQ(open_book(write("sampled.bin", sampled)), 0);
    EXPECT_NE(printed_.find("its keys are out of order at entry 1048576."), std::string::npos) << printed_;
    test_support::printed(book::book_free);
    sampled.clear();

    // Entry 2^18, the second step of the bisection for the initial
    // position's key and no sample, out of order.
    book::write_polyglot_entry({UINT64_MAX, PG_G1F3, 1, 0}, reinterpret_cast<unsigned char*>(&bytes[(1u << 18) * 16]));
    const std::string name = write("between.bin", bytes);
    ASSERT_EQ(open_book(name), 1);
    std::string out;
    EXPECT_EQ(pick(&out), 0u);
    EXPECT_EQ(out, "Book file " + name + " has its keys out of order: playing without a book.\n");
    EXPECT_EQ(pick(&out), 0u);  // closed: asked no more
    EXPECT_EQ(out, "");
    EXPECT_EQ(book::polyglot_entries, 0);
}

}  // namespace
