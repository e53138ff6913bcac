// The polyglot key and move encoding: the format's own test keys, the
// en-passant and castle rules of the key, and every legal move of some
// positions written and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/polyglot.h"
#include "core/makemove.h"
#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "support.h"

namespace {

// Plays coordinate moves, split at single spaces, from a fresh game on the one global position.
// Each word is looked up in the position the earlier moves left, so it must be played before the
// next is read. ASSERT_* returns only from this helper: after a failure the calling test goes on
// with the moves played so far.
void play(const std::string& moves) {
    frontends::new_game();
    size_t at = 0;
    while (at < moves.size()) {
        size_t end = moves.find(' ', at);
        if (end == std::string::npos) end = moves.size();
        const std::string word = moves.substr(at, end - at);
        const core::MoveWord m = notation::find_coordinate_move(word);
        ASSERT_NE(m, 0u) << word;
        ASSERT_TRUE(core::play_move(m)) << word;
        // Steps over the space. After the last word, end is the text's size, so this passes it and
        // ends the loop.
        at = end + 1;
    }
}

// The new game comes first so that nothing of the previous case remains under the record. As in
// play(), a failed assertion leaves only this helper.
void set_up(const std::string& fen) {
    frontends::new_game();
    ASSERT_EQ(notation::set_up_fen_record(fen), notation::FenRecord::SET_UP) << fen;
}

struct KeyCase {
    const char* moves;
    uint64_t key;
};

TEST(PolyglotKey, TheFormatsTestPositions) {
    // The later lines move one part of the key at a time: f7f5 lands beside the pawn on e5, so en
    // passant counts; the king moves end castle rights; b4c3 takes en passant and a1a3 gives up
    // White's queen-side right.
    const KeyCase cases[] = {
        {"", 0x463b96181691fc9cULL},
        {"e2e4", 0x823c9b50fd114196ULL},
        {"e2e4 d7d5", 0x0756b94461c50fb0ULL},
        {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL},
        {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ULL},
    };
    for (const KeyCase& c : cases) {
        play(c.moves);
        EXPECT_EQ(book::polyglot_key(), c.key) << "after \"" << c.moves << "\"";
    }
    // The position is global, so the initial one is put back for whichever test runs next.
    frontends::new_game();
}

TEST(PolyglotKey, FenTextGivesTheKeyOfThePosition) {
    struct FenCase {
        const char* fen;
        uint64_t key;
    };
    // The two f6 records differ only in the en-passant field. The key is a XOR of one term for
    // each feature, so leaving the square out changes it by exactly one term.
    const FenCase cases[] = {
        // After 1. e4: an en-passant square that no pawn can use does not count,
        // so "e3" and "-" give the same key.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0x823c9b50fd114196ULL},
        // After 3... f5 the square counts; written "-" the position is another one.
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", 0x22a48b5a8e47ff78ULL ^ 0xd0e4427a5514fb72ULL},
        // The initial position written out.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    };
    for (const FenCase& c : cases) {
        set_up(c.fen);
        EXPECT_EQ(book::polyglot_key(), c.key) << c.fen;
    }
    // Rights claimed for a rook that is not there: the same key as without them.
    set_up("4k3/8/8/8/8/8/8/4K2R w KQ - 0 1");
    const uint64_t claimed = book::polyglot_key();
    set_up("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(book::polyglot_key(), claimed);
    set_up("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    // Without this check the equality above would also hold for a key that ignored castle rights
    // altogether.
    EXPECT_NE(book::polyglot_key(), claimed);
    frontends::new_game();
}

// The bytes are compared with a written-out array before they are read back, since a writer and
// reader sharing one wrong byte order would still agree with each other. The layout is key in
// bytes 0-7, move in 8-9, weight in 10-11, learn in 12-15.
TEST(PolyglotEntry, BigEndianFields) {
    const book::PolyglotEntry e{0x0123456789abcdefULL, 0x0b1c, 0xfedc, 0x89abcdefU};
    unsigned char bytes[16];
    book::write_polyglot_entry(e, bytes);
    const unsigned char expected[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                        0x0b, 0x1c, 0xfe, 0xdc, 0x89, 0xab, 0xcd, 0xef};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    const book::PolyglotEntry back = book::read_polyglot_entry(bytes);
    EXPECT_EQ(back.key, e.key);
    EXPECT_EQ(back.move, e.move);
    EXPECT_EQ(back.weight, e.weight);
    EXPECT_EQ(back.learn, e.learn);
}

TEST(PolyglotMove, TheFormatsFieldsAndCastles) {
    struct MoveCase {
        const char* fen;
        const char* move;
        uint16_t code;
    };
    // A code is promotion << 12 | from << 6 | to, with squares counted from a1 = 0 to h8 = 63:
    // e2e4 is 12 * 64 + 28 = 796. Castles name the rook's square as target, so e1g1 ends in 7
    // (h1), while the plain king step e1f1 ends in 5. Promotions run from 1 for a knight to 4 for
    // a queen; en passant has no mark of its own.
    const MoveCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 12 << 6 | 28},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 6 << 6 | 21},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 4 << 6 | 7},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 4 << 6 | 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 60 << 6 | 63},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 60 << 6 | 56},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 4 << 6 | 5},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 1 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", 2 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", 3 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 4 << 12 | 49 << 6 | 57},
        {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1q", 4 << 12 | 14 << 6 | 7},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 36 << 6 | 43},
    };
    for (const MoveCase& c : cases) {
        set_up(c.fen);
        const core::MoveWord m = notation::find_coordinate_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(book::encode_polyglot_move(m), c.code) << c.fen << " " << c.move;
        // Decoding gets only the code and takes the rest from the position, so the case's record
        // must still be set up here.
        EXPECT_EQ(book::decode_polyglot_move(c.code), m) << c.fen << " " << c.move;
    }
    frontends::new_game();
}

TEST(PolyglotMove, EveryLegalMoveReadsBack) {
    // Between them these positions offer castles, promotions with and without a capture, and an
    // en-passant capture.
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const char* fen : positions) {
        set_up(fen);
        const std::vector<core::MoveWord> legal = test_support::legal_root_moves();
        // An empty list would let the loop below pass without checking a move.
        ASSERT_FALSE(legal.empty()) << fen;
        for (core::MoveWord m : legal) {
            const uint16_t code = book::encode_polyglot_move(m);
            // This also shows that no two legal moves of a position share a code, as one code can
            // read back as only one of them.
            EXPECT_EQ(book::decode_polyglot_move(code), m) << fen << " " << notation::move_to_text(m);
        }
    }
    frontends::new_game();
}

TEST(PolyglotMove, CodesThatNameNoMove) {
    set_up("r3k2r/8/8/8/8/8/1P6/R3K2R w KQkq - 0 1");
    // Entry 3 is the exception: it is the castle e1g1 and must decode. The b2b3 codes would be a
    // legal pawn push without their promotion field, so that field alone is what gets them
    // refused.
    const uint16_t refused[] = {
        uint16_t(12 << 6 | 28),           // e2e4: no pawn there
        uint16_t(9 << 6 | 17 | 4 << 12),  // b2b3 with a queen: no promotion
        uint16_t(9 << 6 | 17 | 5 << 12),  // a promotion field beyond the queen
        uint16_t(4 << 6 | 7 | 0),         // e1h1 stands: castles
        uint16_t(60 << 6 | 63),           // e8h8: not Black's turn
    };
    EXPECT_NE(book::decode_polyglot_move(refused[3]), 0u);
    // Index 3 is left out because it was just expected to decode; the others must give 0, the
    // value for no move.
    for (uint16_t code : {refused[0], refused[1], refused[2], refused[4]})
        EXPECT_EQ(book::decode_polyglot_move(code), 0u) << code;
    frontends::new_game();
}

}  // namespace
