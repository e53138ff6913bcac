// Polyglot opening books, the format GUIs, adapters and most engines read:
// a file of 16-byte entries, every field big-endian,
//   bytes 0..7    key     polyglot_key of the position before the move
//   bytes 8..9    move    the move, encoded as below
//   bytes 10..11  weight  how often to choose it, relative to the position's
//                         other entries
//   bytes 12..15  learn   not used for play
// sorted by key ascending, one entry per move of a position. The key is the
// exclusive or of numbers from the format's own table of 781, not the
// engine's Zobrist keys: a polyglot book and an .srg book of the same games
// share no key.
//
// A move: bits 0..5 the destination square, bits 6..11 the origin (each
// file + 8 * rank, a1 = 0), bits 12..14 the promotion piece (0 none,
// 1 knight, 2 bishop, 3 rook, 4 queen). A castle is written as the king
// taking its own rook (e1h1, e1a1, e8h8, e8a8).
#pragma once

#include <cstdint>

#include "core/types.h"

namespace book {

constexpr int POLYGLOT_ENTRY_SIZE = 16;

struct PolyglotEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

// The entry at `bytes` (16 of them), and the 16 bytes of an entry.
PolyglotEntry read_polyglot_entry(const unsigned char* bytes);
void write_polyglot_entry(const PolyglotEntry& entry, unsigned char* bytes);

// Reads entries `first` to `first + count - 1` of the book file open on
// `fd` into `bytes`; false when the file does not deliver them all.
bool read_polyglot_entries(int fd, int64_t first, int count, unsigned char* bytes);

// The order of the keys of the `entries` entries of the book file open on
// `fd`, every entry read: the first entry whose key is below the one before
// it, -1 when they are in order, -2 when the file does not deliver them.
// `positions`, when given, receives the number of distinct keys read.
int64_t polyglot_keys_out_of_order(int fd, int64_t entries, int64_t* positions = nullptr);

// The polyglot key of the position as it stands. A castle right counts only
// while its king and rook stand on their first squares; the en-passant file
// counts only when a pawn of the side to move stands beside the pawn that
// has just moved two squares (whether taking it would be legal is not asked).
uint64_t polyglot_key();

// The fields of a polyglot move, read in one place: origin and destination
// (file + 8 * rank), the promotion (0 none, 1 knight ... 4 queen), and
// whether they can name a move at all (two squares, a promotion of 0 to 4,
// bit 15 clear).
struct PolyglotMoveFields {
    int from;
    int to;
    int promotion;
    bool valid;
};
PolyglotMoveFields polyglot_move_fields(uint16_t move);
// The move as coordinate text as the file writes it ("e1h1" for White's
// short castle, "b7b8q"), whatever the position.
const char* polyglot_move_text(uint16_t move);

// The polyglot form of a move of the position as it stands (a castle as the
// king taking the rook; the engine's castle is e1g1, e1c1, e8g8 or e8c8).
uint16_t encode_polyglot_move(core::MoveWord m);
// The engine's move word for a polyglot move in the position as it stands:
// the entry the move generator would list for it, or 0 when it lists none
// (whether the move leaves the king in check is not asked).
core::MoveWord decode_polyglot_move(uint16_t move);

}  // namespace book
