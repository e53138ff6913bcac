// The PGN-to-book compiler, checked byte for byte on the books it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/pgn.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HEADER = "[Book IO Version: 3.00]";
// A book already there, which a compile that writes nothing must keep.
const std::string OLD_BOOK = std::string(HEADER) + "sixteen bytes...";
using test_support::INITIAL_KEY;
constexpr uint64_t AFTER_E4_KEY = 3426749080710797859ULL;
// e2e4: from 12, to 28, no promotion, double push + pawn
constexpr core::MoveWord E2E4 = 12 | 28 << 8 | uint64_t(24) << 24;

class PgnCompile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_support::make_temp_dir("pgn");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        frontends::new_game();
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    void write(const char* name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const char* name) const {
        std::ifstream f(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    // Compiles `pgn` to book.srg; returns the result and keeps the printed text.
    int compile(const std::string& pgn, int max_ply) {
        write("games.pgn", pgn);
        testing::internal::CaptureStdout();
        const int result = book::compile_pgn_book(path("games.pgn").c_str(), path("book.srg").c_str(), max_ply);
        printed_ = testing::internal::GetCapturedStdout();
        return result;
    }

    std::string printed_;
    fs::path dir_;
};

void append_le64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
}

// The book that a list of games in coordinate text must give: each game is
// replayed from the initial position, one record per move.
std::string expected_book(const std::vector<std::vector<const char*>>& games) {
    std::string book = HEADER;
    for (const auto& game : games) {
        frontends::new_game();
        for (const char* text : game) {
            const core::MoveWord m = notation::find_coordinate_move(text);
            EXPECT_NE(m, 0u) << text;
            EXPECT_EQ(core::hash_key, core::compute_hash());
            append_le64(book, core::compute_hash());
            append_le64(book, m);
            core::apply_move(m);
        }
    }
    frontends::new_game();
    return book;
}

// The printed lines of a compile of `games` games: one line per game, then
// the summary, with the counts of `after` (games ended early or skipped).
void expect_summary(const std::string& printed, int games, const std::string& before = "",
                    const std::string& after = "") {
    std::string lines = before;
    for (int g = 1; g <= games; ++g) lines += "Games parsed: " + std::to_string(g) + "\n";
    ASSERT_GE(printed.size(), lines.size());
    EXPECT_EQ(printed.substr(0, lines.size()), lines);
    // The time is printed as the C library prints a double ("0.0123", "1e-05").
    EXPECT_TRUE(test_support::between(printed.substr(lines.size()), "Successfully parsed " + std::to_string(games) +
                                      " games in ", "0123456789.e+-", " seconds.\n" + after + "Book IO Version: 3.00\n\n"))
        << printed;
}

TEST_F(PgnCompile, OneGameGivesOneRecordPerMove) {
    ASSERT_EQ(compile("[Event \"one\"]\n[Site \"here\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n", 10), 1);
    const std::string book = read("book.srg");
    ASSERT_EQ(book.size(), 23u + 4 * 16);
    EXPECT_EQ(book, expected_book({{"e2e4", "e7e5", "g1f3", "b8c6"}}));
    // The first two records, spelled out: key before the move, then the move word.
    std::string first = HEADER;
    append_le64(first, INITIAL_KEY);
    append_le64(first, E2E4);
    append_le64(first, AFTER_E4_KEY);
    EXPECT_EQ(book.substr(0, first.size()), first);
    expect_summary(printed_, 1);
}

TEST_F(PgnCompile, PlyLimitCountsFromZero) {
    const std::string game = "[Event \"one\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n";
    ASSERT_EQ(compile(game, 0), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}}));
    expect_summary(printed_, 1);
    ASSERT_EQ(compile(game, -5), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}}));
    ASSERT_EQ(compile(game, 2), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5", "g1f3"}}));
}

TEST_F(PgnCompile, MovetextForms) {
    struct Case {
        const char* movetext;
        std::vector<const char*> moves;
    };
    const Case cases[] = {
        {"1.e4 e5 2.Nf3 Nc6 1-0\n", {"e2e4", "e7e5", "g1f3", "b8c6"}},
        {"1. e4 {best by test} e5 2. Nf3 1-0\n", {"e2e4", "e7e5", "g1f3"}},
        {"1. e4 1... e5 2. Nf3 0-1\n", {"e2e4", "e7e5", "g1f3"}},
        {"1. e4 e5\n", {"e2e4", "e7e5"}},
        {"1. e4 e5 2. Nf3 1/2-1/2\n", {"e2e4", "e7e5", "g1f3"}},
        {"1. e4 e5 2. Nf3+ Nc6 1-0\n", {"e2e4", "e7e5", "g1f3", "b8c6"}},
        // A comment is passed over, also before Black's reply
        {"1. e4 e5 2. Nf3 {a note} Nc6 3. Bb5 1-0\n", {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}},
        {"1. d4 d5 2. c4 dxc4 3. e3 b5 4. a4 c6 5. axb5 cxb5 6. Qf3 *\n",
         {"d2d4", "d7d5", "c2c4", "d5c4", "e2e3", "b7b5", "a2a4", "c7c6", "a4b5", "c6b5", "d1f3"}},
        {"1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. O-O O-O 5. d4 exd4 6. e5 d5 7. exd6 *\n",
         {"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1g1", "e8g8", "d2d4", "e5d4", "e4e5", "d7d5",
          "e5d6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movetext);
        ASSERT_EQ(compile(std::string("[Event \"x\"]\n\n") + c.movetext, 40), 1);
        EXPECT_EQ(read("book.srg"), expected_book({c.moves}));
        expect_summary(printed_, 1);
    }
}

// PGN as collections are downloaded: whatever stands between the moves,
// every move of the game is filed under its own position.
TEST_F(PgnCompile, AnnotationsBetweenTheMoves) {
    struct Case {
        const char* what;
        std::string pgn;  // after the tag section
        std::vector<const char*> moves;
    };
    const std::vector<const char*> four = {"e2e4", "e7e5", "g1f3", "b8c6"};
    const Case cases[] = {
        {"a [ in a comment", "1. e4 { [%clk 0:03:00] } 1... e5 { [%eval 0.2] [%clk 0:02:59] } 2. Nf3 {[} Nc6 1-0\n", four},
        {"nested variations after both sides' moves",
         "1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) 2. Nf3 (2. Bc4 (2. d4 exd4)) 2... Nc6 (2... Bh3) *\n", four},
        {"suffixes, also glued to the move", "1. e4! e5?! 2. Nf3!! ! Nc6?? *\n", four},
        {"a comment before the first move", "{Notes by G. Kasparov. 1. d4 was also played.} 1. e4 e5 2. Nf3 Nc6 *\n",
         four},
        {"NAGs", "1. e4 $1 e5 $14 2. Nf3 $255 Nc6 $0 *\n", four},
        {"a ; comment", "1. e4 ; 1. d4 is also good [really]\ne5 2. Nf3 Nc6 *\n", four},
        {"a % line", "1. e4 e5\n% 2. d4 [escaped]\n2. Nf3 Nc6 *\n", four},
        {"tabs", "1.\te4\te5\t2.\tNf3\tNc6\t*\n", four},
        {"form feeds and CR line ends", "1. e4\re5\f2. Nf3\rNc6 *\r", four},
        {"move numbers in every form", "1.e4 1...e5 2 . Nf3 2. ... Nc6 *\n", four},
        {"a result and a [ inside comments", "1. e4 {1-0} e5 {[Event \"x\"]} 2. Nf3 {*} Nc6 *\n", four},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(compile("[Event \"x\"]\n[Site \"y\"]\n\n" + c.pgn, 40), 1);
        EXPECT_EQ(read("book.srg"), expected_book({c.moves}));
        expect_summary(printed_, 1);
    }
}

TEST_F(PgnCompile, TagSectionsOfEveryForm) {
    const std::string moves = "\n1. e4 e5 *\n";
    const std::string tags[] = {
        "\xEF\xBB\xBF[Event \"after a byte order mark\"]",
        "[Event \"escaped \\\"quotes\\\" and a \\\\ ]\"]\n[Site \"[[x]]\"]",
        "[Event \"Blitz ]\"]",
        "[  Event   \"spaced\"  ]\r\n[Site \"crlf\"]\r",
    };
    for (const std::string& tag : tags) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(compile(tag + moves + tag + "\n1. d4 *\n", 40), 1);
        EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5"}, {"d2d4"}}));
        expect_summary(printed_, 2);
    }
}

TEST_F(PgnCompile, GamesFromAPositionAndOtherVariants) {
    // From its FEN (after 1. Nf3) a game's records are those of the same
    // moves played from the start, without the first.
    ASSERT_EQ(compile("[Event \"a\"]\n[SetUp \"1\"]\n"
                      "[FEN \"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1\"]\n\n1... d5 2. g3 *\n"
                      "[Event \"b\"]\n[Variant \"Chess960\"]\n\n1. e4 e5 *\n"
                      "[Event \"c\"]\n[Variant \"Standard\"]\n\n1. c4 *\n"
                      "[Event \"d\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n",
                      40),
              1);
    std::string book = expected_book({{"g1f3", "d7d5", "g2g3"}, {"c2c4"}});
    book.erase(23, 16);
    EXPECT_EQ(read("book.srg"), book);
    expect_summary(printed_, 4, "",
                   "1 game skipped: another variant than standard chess.\n"
                   "1 game skipped: a FEN tag that cannot be set up.\n");
    EXPECT_EQ(core::hash_key, INITIAL_KEY);
}

// Input that is no text (/dev/zero, a binary file) ends the compile: the
// old book stays. A few NUL bytes (a damaged download) do not.
TEST_F(PgnCompile, InputThatIsNoText) {
    write("book.srg", OLD_BOOK);
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 *\n" + std::string(100000, '\0'), 40), 0);
    EXPECT_EQ(printed_, "Games parsed: 1\nCannot read " + path("games.pgn") +
                            ": it is no text (it holds NUL bytes, which PGN has none of). The book was not written.\n");
    EXPECT_EQ(read("book.srg"), OLD_BOOK);
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 *\n" + std::string(book::PGN_NUL_LIMIT, '\0') + "[Event \"b\"]\n1. d4 *\n", 40),
              1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}, {"d2d4"}}));
}

TEST_F(PgnCompile, CarriageReturnLineEnds) {
    ASSERT_EQ(compile("[Event \"x\"]\r\n[Round \"1\"]\r\n\r\n1. e4 e5\r\n2. Nf3 Nc6\r\n3. Bb5 1-0\r\n", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}}));
    expect_summary(printed_, 1);
}

TEST_F(PgnCompile, TextOutsideTagSectionsIsSkipped) {
    ASSERT_EQ(compile("Collection 1. c4 c5 of games.\n[Event \"a\"]\n1. e4 e5 1-0\nnotes 1. d4 here\n"
                      "[Event \"b\"]\n1. d4 d5 2. c4 0-1\n",
                      40),
              1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5"}, {"d2d4", "d7d5", "c2c4"}}));
    expect_summary(printed_, 2);
}

TEST_F(PgnCompile, StarAndNextTagSectionEndAGame) {
    // Each game starts again from the initial position.
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 *\n[Event \"b\"]\n1. d4 d5\n[Event \"c\"]\n1. c4 c5 *\n", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}, {"d2d4", "d7d5"}, {"c2c4", "c7c5"}}));
    expect_summary(printed_, 3);
}

TEST_F(PgnCompile, MoveOfTheUnpinnedKnightWithoutDisambiguation) {
    // pgn-extract's eco.pgn, C57: at 8... Nb4 the knight on d5 is pinned by
    // the bishop on c4, so the text names the one on c6. The game goes on to
    // ply 20: 21 records.
    const std::string game =
        "[ECO \"C57\"]\n[Opening \"two knights defence\"]\n"
        "[Variation \"Fegatello attack, Leonhardt variation\"]\n\n"
        "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7 7. Qf3+\n"
        "Ke6 8. Nc3 Nb4 9. Qe4 c6 10. a3 Na6 11. d4 Nc7 *\n";
    ASSERT_EQ(compile(game, 20), 1);
    const std::string book = read("book.srg");
    EXPECT_EQ(book.size(), 23u + 21 * 16);
    EXPECT_EQ(book, expected_book({{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "f3g5", "d7d5", "e4d5",
                                    "f6d5", "g5f7", "e8f7", "d1f3", "f7e6", "b1c3", "c6b4", "f3e4", "c7c6",
                                    "a2a3", "b4a6", "d2d4"}}));
    expect_summary(printed_, 1);
}

TEST_F(PgnCompile, UntranslatableMoveEndsTheGame) {
    // "Nf9" names no square: the translation fails and prints its line; the
    // game ends there without a record, the next game is read.
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 e5 2. Nf9 Nc6 1-0\n[Event \"b\"]\n1. d4 *\n", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5"}, {"d2d4"}}));
    expect_summary(printed_, 2, "ERROR!!! PGN file is ill-formed!\n",
                   "1 game ended early, at a move that could not be read or played.\n");
}

TEST_F(PgnCompile, IllegalMoveEndsTheGame) {
    // After 2. Qh5+ the king may not go to f7, which the queen covers.
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 f5 2. Qh5+ Kf7 3. Qxf5+ 1-0\n[Event \"b\"]\n1. d4 *\n", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "f7f5", "d1h5"}, {"d2d4"}}));
    expect_summary(printed_, 2, "Illegal move in game 1: Kf7\n",
                   "1 game ended early, at a move that could not be read or played.\n");
}

TEST_F(PgnCompile, OverlongMoveWordIsCut) {
    // Cut to 23 characters the word still names no square: the game ends there.
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 " + std::string(300, 'N') + " 2. d4 *\n[Event \"b\"]\n1. c4 *\n", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}, {"c2c4"}}));
    expect_summary(printed_, 2, "ERROR!!! PGN file is ill-formed!\n",
                   "1 game ended early, at a move that could not be read or played.\n");
}

TEST_F(PgnCompile, GameStopsAtTheUndoStackLimit) {
    // 420 full moves of knights going out and back: the first 800 half-moves
    // are taken, then the game ends; the next game is read as usual.
    const char* cycle[4][2] = {{"Nf3", "g1f3"}, {"Nf6", "g8f6"}, {"Ng1", "f3g1"}, {"Ng8", "f6g8"}};
    std::string pgn = "[Event \"long\"]\n";
    std::vector<const char*> moves;
    for (int ply = 0; ply < 840; ++ply) {
        if (ply % 2 == 0) pgn += std::to_string(ply / 2 + 1) + ". ";
        pgn += std::string(cycle[ply % 4][0]) + (ply % 10 == 9 ? "\n" : " ");
        if (ply < core::GAME_PLY_LIMIT) moves.push_back(cycle[ply % 4][1]);
    }
    pgn += "1/2-1/2\n[Event \"short\"]\n1. e4 *\n";
    ASSERT_EQ(compile(pgn, 2000), 1);
    const std::string book = read("book.srg");
    EXPECT_EQ(book.size(), 23u + 16 * 801);
    EXPECT_EQ(book, expected_book({moves, {"e2e4"}}));
    expect_summary(printed_, 2);
}

TEST_F(PgnCompile, EndOfInputInsideAGame) {
    // The last word has no separator after it, so it is never taken; the game counts.
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 e5", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}}));
    expect_summary(printed_, 1);
    // The compile ends on the initial position, as at the end between games.
    EXPECT_EQ(core::hash_key, INITIAL_KEY);
    EXPECT_EQ(core::game_ply, 0);
    ASSERT_EQ(compile("[Event \"a\"]\n1. e4 e5 *\n[Event \"b\"", 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5"}}));
    expect_summary(printed_, 2);
}

TEST_F(PgnCompile, ANulByteEndsAMoveWord) {
    ASSERT_EQ(compile(std::string("[Event \"a\"]\n1. e4\0xx e5 1-0\n", 28), 40), 1);
    EXPECT_EQ(read("book.srg"), expected_book({{"e2e4", "e7e5"}}));
    expect_summary(printed_, 1);
}

// A collection without a tag section holds no game: no book is written, and
// the one already there stays byte for byte.
TEST_F(PgnCompile, NoGameWritesNothing) {
    for (const char* text : {"1. e4 e5 2. Nf3 Nc6 1-0\n", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"}) {
        SCOPED_TRACE(text);
        write("book.srg", OLD_BOOK);
        EXPECT_EQ(compile(text, 40), 0);
        EXPECT_EQ(read("book.srg"), OLD_BOOK);
        EXPECT_EQ(printed_, "No games found in " + path("games.pgn") + ": the book was not written.\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // no temporary left
        EXPECT_EQ(core::hash_key, INITIAL_KEY);
        fs::remove(path("book.srg"));
        EXPECT_EQ(compile(text, 40), 0);
        EXPECT_FALSE(fs::exists(path("book.srg")));
    }
}

// Games of which not one move can be read (or that are all skipped) make
// no book: the old one stays.
TEST_F(PgnCompile, UnreadableGamesWriteNoBook) {
    for (const char* text : {"[Event \"a\"]\n1. Xe4 *\n[Event \"b\"]\n1. e5 *\n",
                             "[Event \"a\"]\n[Variant \"Atomic\"]\n1. e4 *\n"}) {
        SCOPED_TRACE(text);
        write("book.srg", OLD_BOOK);
        EXPECT_EQ(compile(text, 40), 0);
        EXPECT_TRUE(printed_.ends_with("No move of " + path("games.pgn") + " could be read: the book was not written.\n"))
            << printed_;
        EXPECT_EQ(read("book.srg"), OLD_BOOK);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
    // A game without moves is no unreadable game: its book is the header.
    ASSERT_EQ(compile("[Event \"a\"]\n*\n", 40), 1);
    EXPECT_EQ(read("book.srg"), HEADER);
}

// The compile replaces a book or an empty file, and refuses any other file
// before it reads a game: the file stays as it was.
TEST_F(PgnCompile, OnlyABookIsReplaced) {
    std::string sorted_polyglot, unsorted_polyglot;
    for (const uint64_t key : {1ULL, 5ULL, 5ULL, 9ULL}) {
        for (int i = 7; i >= 0; --i) sorted_polyglot.push_back(char(key >> (8 * i)));
        sorted_polyglot += std::string("\x03\x1c\0\x01\0\0\0\0", 8);  // e2e4, weight 1
    }
    unsorted_polyglot = sorted_polyglot.substr(16) + sorted_polyglot.substr(0, 16);
    struct Case {
        const char* what;
        std::string old;
        bool replaced;
    };
    const Case cases[] = {
        {"an .srg book", OLD_BOOK, true},
        {"an .srg book of another version", "[Book IO Version: 2.00]", true},
        {"an empty file", "", true},
        {"a polyglot book", sorted_polyglot, true},
        {"a collection", "[Event \"a\"]\n1. e4 *\n", false},
        {"notes", "remember to buy milk\n", false},
        {"whole entries of keys out of order", unsorted_polyglot, false},
        {"32 bytes of text", "the quick brown fox jumped over!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("book.srg", c.old);
        const int result = compile("[Event \"a\"]\n1. e4 *\n", 40);
        if (c.replaced) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(read("book.srg"), expected_book({{"e2e4"}}));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(printed_, path("book.srg") + " exists and is not a book: it was not replaced. The book was not written.\n");
            EXPECT_EQ(read("book.srg"), c.old);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // no temporary left
    }
}

TEST_F(PgnCompile, FilesThatCannotBeOpened) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(book::compile_pgn_book(path("missing.pgn").c_str(), path("book.srg").c_str(), 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot read " + path("missing.pgn") + ": No such file or directory.\n");
    EXPECT_FALSE(fs::exists(path("book.srg")));
    // A folder is no collection
    testing::internal::CaptureStdout();
    EXPECT_EQ(book::compile_pgn_book(dir_.c_str(), path("book.srg").c_str(), 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read " + dir_.string() + ": Is a directory.\n");
    EXPECT_FALSE(fs::exists(path("book.srg")));

    write("games.pgn", "[Event \"a\"]\n1. e4 *\n");
    testing::internal::CaptureStdout();
    const std::string missing_folder = path("no/such/dir/book.srg");
    EXPECT_EQ(book::compile_pgn_book(path("games.pgn").c_str(), missing_folder.c_str(), 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot write " + missing_folder + ": No such file or directory. The book was not written.\n");
    // No name (nothing said), and a folder where the book should go
    testing::internal::CaptureStdout();
    EXPECT_EQ(book::compile_pgn_book(path("games.pgn").c_str(), "", 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(book::compile_pgn_book(path("games.pgn").c_str(), dir_.c_str(), 10), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot write " + dir_.string() + ": Is a directory. The book was not written.\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // games.pgn alone
}

// The books of the odd inputs of the reader fixture session, compiled with
// reads of a few bytes at a time: the window's refills must not change a
// record, wherever they fall.
TEST_F(PgnCompile, BooksDoNotDependOnHowTheInputIsRead) {
    const fs::path fixtures = fs::path(SORRELGRANGE_TEST_SESSIONS) / "book/makebookpgn_reader_fixtures.files";
    ASSERT_TRUE(fs::is_directory(fixtures));
    int compared = 0;
    for (const size_t limit : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(4096)}) {
        book::pgn_read_limit = limit;
        for (const auto& entry : fs::directory_iterator(fixtures / "expected")) {
            const std::string name = entry.path().stem().string();
            if (name.find('_') != std::string::npos && name.rfind("cut_", 0) != 0 && name != "bracket_in_tag")
                continue;  // crlf_3 and noise_5 are the same inputs at another ply limit
            SCOPED_TRACE(name + " read " + std::to_string(limit) + " at a time");
            std::ifstream pgn(fixtures / (name + ".pgn"), std::ios::binary);
            ASSERT_TRUE(pgn.good());
            std::ifstream book(entry.path(), std::ios::binary);
            const std::string expected{std::istreambuf_iterator<char>(book), std::istreambuf_iterator<char>()};
            ASSERT_EQ(compile({std::istreambuf_iterator<char>(pgn), std::istreambuf_iterator<char>()}, 900), 1);
            EXPECT_EQ(read("book.srg"), expected);
            ++compared;
        }
    }
    book::pgn_read_limit = book::PGN_WINDOW_SIZE;
    EXPECT_GE(compared, 5 * 14);
}

// The collections of tests/pgn_dialects, each the same games in another
// dialect, read a few bytes at a time: the same book as the plain games'.
TEST_F(PgnCompile, EveryDialectGivesThePlainGamesBook) {
    const fs::path dialects = fs::path(SORRELGRANGE_TEST_SESSIONS) / "../pgn_dialects";
    const auto text_of = [](const fs::path& file) {
        std::ifstream f(file, std::ios::binary);
        EXPECT_TRUE(f.good()) << file;
        return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    };
    ASSERT_EQ(compile(text_of(dialects / "plain.pgn"), 30), 1);
    const std::string plain = read("book.srg");
    ASSERT_GT(plain.size(), 23u + 16 * 1000);
    for (const size_t limit : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(4096)}) {
        book::pgn_read_limit = limit;
        for (const char* dialect : {"online", "annotated", "crlf"}) {
            SCOPED_TRACE(std::string(dialect) + " read " + std::to_string(limit) + " at a time");
            ASSERT_EQ(compile(text_of(dialects / (std::string(dialect) + ".pgn")), 30), 1);
            EXPECT_EQ(read("book.srg"), plain);
        }
    }
    book::pgn_read_limit = book::PGN_WINDOW_SIZE;
}

}  // namespace
