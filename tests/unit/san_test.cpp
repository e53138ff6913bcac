// Standard algebraic notation to coordinate text: the translation is read
// geometrically against the board, so each case names its position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/position.h"
#include "frontends/game.h"
#include "notation/fen.h"
#include "notation/movetext.h"
#include "notation/san.h"

namespace {

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* INITIAL_BLACK = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
constexpr const char* LONE_E2_PAWN = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
constexpr const char* BLACK_PAWN_E4 = "4k3/8/8/8/4p3/8/8/4K3 w - - 0 1";
constexpr const char* E4_D5 = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
constexpr const char* E4_D5_BLACK = "4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1";
constexpr const char* EP_D6 = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* E7_QUEEN_D8 = "3q3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* BLACK_E2 = "4k3/8/8/8/8/8/4p3/K7 b - - 0 1";
constexpr const char* KNIGHTS_C1_D2 = "4k3/8/8/8/8/8/3N4/2N1K3 w - - 0 1";
constexpr const char* ROOKS_A1_A7 = "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1";
// The knight on c1 is pinned against the king on a1 by the rook on h1.
constexpr const char* PINNED_C1 = "4k3/8/8/8/8/8/3N4/K1N4r w - - 0 1";
// Two pieces reach the destination and one of them is pinned, on a file, a
// rank or a diagonal, standing on the lower or on the higher square.
constexpr const char* FILE_PIN_LOWER = "4r2k/8/8/8/1N6/4N3/8/4K3 w - - 0 1";   // Ne3 pinned, Nb4 free
constexpr const char* FILE_PIN_HIGHER = "4r2k/8/8/4N3/8/8/1N6/4K3 w - - 0 1";  // Ne5 pinned, Nb2 free
constexpr const char* RANK_PIN_LOWER = "7k/8/5N2/8/r4N1K/8/8/8 w - - 0 1";     // Nf4 pinned, Nf6 free
constexpr const char* RANK_PIN_HIGHER = "R4n1k/8/8/2n5/8/8/8/K7 b - - 0 1";    // nf8 pinned, nc5 free
constexpr const char* DIAGONAL_PIN_LOWER = "7k/8/8/4b3/8/2R4R/8/K7 w - - 0 1";  // Rc3 pinned, Rh3 free
constexpr const char* DIAGONAL_PIN_HIGHER = "7k/8/8/8/3b4/8/1R6/K6R w - - 0 1"; // Rb2 pinned, Rh1 free
constexpr const char* NO_PIN = "7k/8/8/8/1N6/4N3/8/4K3 w - - 0 1";             // FILE_PIN_LOWER without the rook
constexpr const char* BOTH_PINNED = "4r2k/8/8/b7/1N6/4N3/8/4K3 w - - 0 1";     // Ne3 and Nb4 pinned
// After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7
// 7. Qf3+ Ke6 8. Nc3: the knight on d5 is pinned by the bishop on c4.
constexpr const char* FEGATELLO = "r1bq1b1r/ppp3pp/2n1k3/3np3/2B5/2N2Q2/PPPP1PPP/R1B1K2R b KQ - 0 8";

constexpr const char* ILL = "ERROR!!! PGN file is ill-formed!\n";
constexpr const char* NO_PIECE = "Piece not found, PGN Error!\n";

struct SanCase {
    const char* fen;
    const char* san;
    const char* coordinate;  // "" when the translation fails
    const char* message;     // the printed line, "" for none
    const char* shortened;   // the input text afterwards; nullptr: unchanged
};

const SanCase CASES[] = {
    // Pawn pushes and piece moves from the initial position
    {INITIAL, "e4", "e2e4", "", nullptr},
    {INITIAL, "e3", "e2e3", "", nullptr},
    {INITIAL, "Nf3", "g1f3", "", nullptr},
    {INITIAL, "Nc3", "b1c3", "", nullptr},
    {INITIAL, "Na3", "b1a3", "", nullptr},
    // Check and mate marks are cut off in the caller's text
    {INITIAL, "e4+", "e2e4", "", "e4"},
    {INITIAL, "Nf3#", "g1f3", "", "Nf3"},
    {INITIAL, "Nf3+#", "g1f3", "", "Nf3"},
    // Castling by the exact text, whatever the board
    {INITIAL, "O-O", "e1g1", "", nullptr},
    {INITIAL, "0-0", "e1g1", "", nullptr},
    {INITIAL, "O-O-O", "e1c1", "", nullptr},
    {INITIAL, "0-0-0", "e1c1", "", nullptr},
    {INITIAL, "O-O+", "e1g1", "", "O-O"},
    {INITIAL_BLACK, "O-O", "e8g8", "", nullptr},
    {INITIAL_BLACK, "0-0", "e8g8", "", nullptr},
    {INITIAL_BLACK, "O-O-O", "e8c8", "", nullptr},
    {INITIAL_BLACK, "0-0-0", "e8c8", "", nullptr},
    {INITIAL_BLACK, "e5", "e7e5", "", nullptr},
    {INITIAL_BLACK, "Nf6", "g8f6", "", nullptr},
    {INITIAL, "o-o", "", ILL, nullptr},
    {INITIAL, "O-O-O-O", "", NO_PIECE, nullptr},
    // Pieces that cannot get there, and letters that name no piece
    {INITIAL, "Ke2", "", ILL, nullptr},
    {INITIAL, "Pe4", "", NO_PIECE, nullptr},
    {INITIAL, "Xe4", "", NO_PIECE, nullptr},
    {INITIAL, "Nf3!", "", ILL, nullptr},
    // A push looks only at the square behind the destination, for a pawn of either colour
    {LONE_E2_PAWN, "e5", "e3e5", "", nullptr},
    {BLACK_PAWN_E4, "e5", "e4e5", "", nullptr},
    // Pawn captures, en passant and capture promotions
    {E4_D5, "exd5", "e4d5", "", nullptr},
    {E4_D5, "ed5", "e4d5", "", nullptr},
    {E4_D5, "dxe4", "", ILL, nullptr},
    {E4_D5_BLACK, "dxe4", "d5e4", "", nullptr},
    {E4_D5, "xd5", "", ILL, nullptr},
    {EP_D6, "exd6", "e5d6", "", nullptr},
    {E7_QUEEN_D8, "exd8=Q", "e7d8q", "", nullptr},
    {E7_QUEEN_D8, "exd8=R+", "e7d8r", "", "exd8=R"},
    {E7_QUEEN_D8, "exd8=N", "e7d8n", "", nullptr},
    {E7_QUEEN_D8, "e8=Q", "e7e8q", "", nullptr},
    {E7_QUEEN_D8, "e8=B#", "e7e8b", "", "e8=B"},
    {BLACK_E2, "e1=N", "e2e1n", "", nullptr},
    {E7_QUEEN_D8, "Qe8=Q", "", NO_PIECE, nullptr},
    {E7_QUEEN_D8, "i8=Q", "", NO_PIECE, nullptr},
    // Disambiguation: the lower square wins when the text does not choose
    {KNIGHTS_C1_D2, "Nb3", "c1b3", "", nullptr},
    {KNIGHTS_C1_D2, "Ndb3", "d2b3", "", nullptr},
    {KNIGHTS_C1_D2, "Ncb3", "c1b3", "", nullptr},
    {KNIGHTS_C1_D2, "Nd2b3", "d2b3", "", nullptr},
    {KNIGHTS_C1_D2, "Nxb3", "c1b3", "", nullptr},
    {KNIGHTS_C1_D2, "Ndxb3", "d2b3", "", nullptr},
    {KNIGHTS_C1_D2, "Neb3", "", ILL, nullptr},
    {KNIGHTS_C1_D2, "NDb3", "", ILL, nullptr},
    {ROOKS_A1_A7, "Ra4", "a1a4", "", nullptr},
    {ROOKS_A1_A7, "Raa4", "a1a4", "", nullptr},
    {ROOKS_A1_A7, "R7a4", "a7a4", "", nullptr},
    {ROOKS_A1_A7, "Ra7a4", "a7a4", "", nullptr},
    {ROOKS_A1_A7, "R1a4", "a1a4", "", nullptr},
    {ROOKS_A1_A7, "R0a4", "a1a4", "", nullptr},
    {ROOKS_A1_A7, "R9a4", "", ILL, nullptr},
    {ROOKS_A1_A7, "Ra8", "a7a8", "", nullptr},
    {INITIAL, "Nhf3", "", ILL, nullptr},
    {INITIAL, "Ngf3", "g1f3", "", nullptr},
    {INITIAL, "Ng1f3", "g1f3", "", nullptr},
    // Two candidates: the first whose move keeps the king safe; the first
    // when both moves would leave it attacked
    {PINNED_C1, "Nb3", "d2b3", "", nullptr},
    {PINNED_C1, "Ncb3", "c1b3", "", nullptr},
    {PINNED_C1, "Nb3+", "d2b3", "", "Nb3"},
    {FILE_PIN_LOWER, "Nd5", "b4d5", "", nullptr},
    {FILE_PIN_LOWER, "Nxd5", "b4d5", "", nullptr},
    {FILE_PIN_LOWER, "Ned5", "e3d5", "", nullptr},
    {FILE_PIN_LOWER, "Nc2", "b4c2", "", nullptr},
    {FILE_PIN_HIGHER, "Nd3", "b2d3", "", nullptr},
    {FILE_PIN_HIGHER, "Nc4", "b2c4", "", nullptr},
    {RANK_PIN_LOWER, "Nd5", "f6d5", "", nullptr},
    {RANK_PIN_LOWER, "Nh5", "f6h5", "", nullptr},
    {RANK_PIN_LOWER, "N4d5", "f4d5", "", nullptr},
    {RANK_PIN_HIGHER, "Ne6", "c5e6", "", nullptr},
    {RANK_PIN_HIGHER, "Nd7", "c5d7", "", nullptr},
    {DIAGONAL_PIN_LOWER, "Re3", "h3e3", "", nullptr},
    {DIAGONAL_PIN_LOWER, "Rd3", "h3d3", "", nullptr},
    {DIAGONAL_PIN_LOWER, "Rce3", "c3e3", "", nullptr},
    {DIAGONAL_PIN_HIGHER, "Rb1", "h1b1", "", nullptr},
    {NO_PIN, "Nd5", "e3d5", "", nullptr},
    {BOTH_PINNED, "Nd5", "e3d5", "", nullptr},
    {FEGATELLO, "Nb4", "c6b4", "", nullptr},
    {FEGATELLO, "Ndb4", "d5b4", "", nullptr},
    {FEGATELLO, "Ne7", "c6e7", "", nullptr},
    // Texts the notation does not cover
    {INITIAL, "", "", ILL, nullptr},
    {INITIAL, "e", "", ILL, nullptr},
    {INITIAL, "+", "", ILL, ""},
    {INITIAL, "e+", "", ILL, "e"},
    {KNIGHTS_C1_D2, "Nabcdefgb3", "", ILL, nullptr},
    {KNIGHTS_C1_D2, "Nxb", "", ILL, nullptr},
    {E4_D5, "exd", "", ILL, nullptr},
    {E4_D5, "ex", "", ILL, nullptr},
    {INITIAL, "i4", "", ILL, nullptr},
    {INITIAL, "e9", "", ILL, nullptr},
    {INITIAL, "e0", "", ILL, nullptr},
    {INITIAL, "e1", "", ILL, nullptr},
    {INITIAL_BLACK, "e8", "", ILL, nullptr},
    // The long form with the origin written out
    {E7_QUEEN_D8, "e7e8", "e7e8", "", nullptr},
    {E7_QUEEN_D8, "e7xd8", "e7d8", "", nullptr},
    {E7_QUEEN_D8, "e7xd8=Q", "e7d8q", "", nullptr},
    {E7_QUEEN_D8, "e7e8=Q", "", NO_PIECE, nullptr},
    {E7_QUEEN_D8, "e7xi8", "", ILL, nullptr},
};

TEST(SanToCoordinate, EveryCaseOfTheTable) {
    for (const SanCase& c : CASES) {
        SCOPED_TRACE(std::string(c.fen) + "  " + c.san);
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        const auto board_before = core::board;
        const uint64_t key_before = core::hash_key;
        std::string san = c.san;
        char out[8];
        std::memset(out, 'Z', sizeof out);
        testing::internal::CaptureStdout();
        const notation::SanError error = notation::san_to_coordinate(san, out);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The error comes back to the caller, who prints it; the translator
        // prints nothing.
        EXPECT_EQ(printed, "");
        const std::string message = error == notation::SanError::NONE ? "" : std::string(notation::san_error_text(error)) + "\n";

        char expected[8] = {};
        std::strncpy(expected, c.coordinate, 7);
        EXPECT_EQ(std::memcmp(out, expected, 8), 0) << "got \"" << std::string(out, strnlen(out, 8)) << "\"";
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(san, c.shortened ? c.shortened : c.san);
        // The translation only reads the position.
        EXPECT_EQ(std::memcmp(&core::board, &board_before, sizeof board_before), 0);
        EXPECT_EQ(core::hash_key, key_before);
    }
    frontends::new_game();
}

// The translation names the piece; the lookup decides legality.
TEST(SanToCoordinate, PinnedPieceNamedOnlyByItsSquareIsRefusedByTheLookup) {
    struct Case {
        const char* fen;
        const char* san;
        const char* coordinate;
        bool legal;
    };
    const Case cases[] = {
        {PINNED_C1, "Nb3", "d2b3", true},     {PINNED_C1, "Ncb3", "c1b3", false},
        {FEGATELLO, "Nb4", "c6b4", true},     {FEGATELLO, "Ndb4", "d5b4", false},
        {BOTH_PINNED, "Nd5", "e3d5", false},  {DIAGONAL_PIN_LOWER, "Re3", "h3e3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + "  " + c.san);
        ASSERT_EQ(notation::parse_fen(c.fen), 1);
        std::string san = c.san;
        char out[8];
        notation::san_to_coordinate(san, out);
        EXPECT_STREQ(out, c.coordinate);
        EXPECT_EQ(notation::find_coordinate_move(out) != 0, c.legal);
    }
    frontends::new_game();
}

}  // namespace
