// Standard algebraic notation to coordinate text: the translation is read
// geometrically against the board, so each case names its position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notation/fen.h"
#include "notation/san.h"
#include "frontends/game.h"
#include "notation/movetext.h"
#include "core/position.h"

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
    // Geometry only: the pinned knight on the lower square is named
    {PINNED_C1, "Nb3", "c1b3", "", nullptr},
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
        notation::san_to_coordinate(san, out);
        const std::string printed = testing::internal::GetCapturedStdout();

        char expected[8] = {};
        std::strncpy(expected, c.coordinate, 7);
        EXPECT_EQ(std::memcmp(out, expected, 8), 0) << "got \"" << std::string(out, strnlen(out, 8)) << "\"";
        EXPECT_EQ(printed, c.message);
        EXPECT_EQ(san, c.shortened ? c.shortened : c.san);
        // The translation only reads the position.
        EXPECT_EQ(std::memcmp(&core::board, &board_before, sizeof board_before), 0);
        EXPECT_EQ(core::hash_key, key_before);
    }
    frontends::new_game();
}

// The translation names the piece; the lookup decides legality.
TEST(SanToCoordinate, PinnedPieceIsRefusedByTheLookup) {
    ASSERT_EQ(notation::parse_fen(PINNED_C1), 1);
    std::string san = "Nb3";
    char out[8];
    notation::san_to_coordinate(san, out);
    EXPECT_STREQ(out, "c1b3");
    EXPECT_EQ(notation::find_coordinate_move(out), 0u);
    EXPECT_NE(notation::find_coordinate_move("d2b3"), 0u);
    frontends::new_game();
}

}  // namespace
