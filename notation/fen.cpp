#include "notation/fen.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "core/position.h"
#include "core/rules.h"
#include "core/setup.h"
#include "util/platform.h"
#include "util/text.h"

namespace notation {

using namespace core;

namespace {

constexpr size_t SIDE_FIELD_LIMIT = 23;
constexpr size_t CASTLE_FIELD_LIMIT = 15;
constexpr size_t EP_FIELD_LIMIT = 15;
constexpr int FIFTY_CLOCK_LIMIT = 9999;

// The placement field up to its first blank (or line end): eight ranks,
// rank 8 first, each of exactly eight squares written as the twelve piece
// letters and runs of empty squares (digits 1 to 8). Anything else (another
// character, a short or long rank, more or fewer than eight ranks) refuses
// the record: a board read from it would be some other position.
bool read_placement(util::TextCursor& in) {
    // `file` is the next square to fill, so 8 means the rank is full.
    int rank = 7, file = 0;
    while (in.pos < in.text.size() && !std::isspace(static_cast<unsigned char>(in.text[in.pos]))) {
        const char c = in.text[in.pos++];
        if (c == '/') {
            // A slash counts only after a full rank and not after rank 1, so a trailing slash
            // refuses the record.
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            // Checked after each run: "p8" makes file 1 + 8 = 9 and is refused.
            if (file > 8) return false;
        } else {
            const int kind = std::isalpha(static_cast<unsigned char>(c))
                                 ? kind_of_letter(char(std::toupper(static_cast<unsigned char>(c))))
                                 : EMPTY;
            if (kind == EMPTY || file > 7) return false;
            // The first square read is 7 * 8 + 0 = 56 (a8), the last is 7 (h1). Pieces land as
            // they are read, so the caller must clear the board after a refusal.
            put_cell(rank * 8 + file,
                     {int8_t(kind), int8_t(std::islower(static_cast<unsigned char>(c)) ? BLACK : WHITE)});
            ++file;
        }
    }
    // Catches text that ends early; an empty placement stops with rank still 7.
    return rank == 0 && file == 8;
}

// The castling field's letters, one for each castle of CASTLES in its order.
constexpr std::string_view CASTLE_LETTERS = "KQkq";
static_assert(CASTLE_LETTERS.size() == CASTLES.size());

// "-", or some of CASTLE_LETTERS in their order, each at most once: the
// rights it names into `rights`. False for any other field.
bool read_castling(std::string_view field, int& rights) {
    rights = 0;
    if (field == "-") return true;
    size_t next = 0;
    for (const char c : field) {
        const size_t at = CASTLE_LETTERS.find(c, next);
        if (at == std::string_view::npos) return false;
        rights |= CASTLES[at].right;
        next = at + 1;
    }
    return !field.empty();
}

// A move counter: absent (an empty word), or a whole word of an optional
// sign and decimal digits read into `value`.
bool read_counter(std::string_view word, long long& value) {
    util::TextCursor number{word};
    return word.empty() || number.whole_number(value);
}

}  // namespace

bool parse_fen(std::string_view text) {
    // 1. Start from an empty board with the new-game state
    reset_position();
    clear_board();
    if (text.size() > size_t(FEN_TEXT_LIMIT)) text = text.substr(0, FEN_TEXT_LIMIT);
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    // 2. Placement
    util::TextCursor in{text};
    if (!read_placement(in)) {
        clear_board();
        return false;
    }

    // 3. The five fields
    std::string_view side = in.word();
    std::string_view castling = in.word();
    std::string_view ep = in.word();
    long long halfmove = 0, fullmove = 1;
    const bool counters_ok = read_counter(in.word(), halfmove) && read_counter(in.word(), fullmove);
    if (side.empty()) side = "w";
    if (castling.empty()) castling = "-";
    if (ep.empty()) ep = "-";
    if (fullmove == 0) fullmove = 1;

    int rights = 0;
    const bool ep_ok = ep[0] == '-' || (ep.size() >= 2 && names_square(ep[0], ep[1]));
    if (side.size() > SIDE_FIELD_LIMIT || castling.size() > CASTLE_FIELD_LIMIT || ep.size() > EP_FIELD_LIMIT ||
        !ep_ok || !read_castling(castling, rights) || !counters_ok || fullmove < 0 || fullmove > GAME_PLY_LIMIT) {
        clear_board();
        return false;
    }

    begin_history(int(fullmove) - 1);
    set_position_state(side[0] == 'w' ? WHITE : BLACK, rights,
                       ep[0] == '-' ? int(NO_SQUARE) : square_from_text(ep[0], ep[1]),
                       int(halfmove < 0 ? 0 : (halfmove > FIFTY_CLOCK_LIMIT ? FIFTY_CLOCK_LIMIT : halfmove)));
    return true;
}

bool read_fen_file(const char* name, std::string& text) {
    std::FILE* f = util::open_file(name, "r");
    if (f == nullptr) return false;
    char bytes[FEN_TEXT_LIMIT];
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    text.assign(bytes, n);
    return !failed;
}

FenRecord set_up_fen_text(std::string_view text, core::Unplayable& why) {
    why = core::Unplayable::NONE;
    const core::SavedPosition before = core::save_position();
    if (!parse_fen(text)) {
        core::restore_position(before);
        return FenRecord::REFUSED;
    }
    why = core::unplayable_reason();
    if (why != core::Unplayable::NONE) {
        core::restore_position(before);
        return FenRecord::NOT_PLAYABLE;
    }
    core::set_position_state(core::side_to_move, core::castle_rights & core::castle_rights_from_placement(),
                             core::ep_square, core::fifty_clock);
    return FenRecord::SET_UP;
}

FenRecord set_up_fen_record(std::string_view record) {
    // The fields are counted with a separate cursor, so a record of the wrong shape is turned away
    // before the position changes.
    util::TextCursor fields{record};
    int count = 0;
    std::string_view side;
    for (std::string_view w = fields.word(); !w.empty(); w = fields.word())
        if (++count == 2) side = w;
    if (count < 4 || count > 6) return FenRecord::FIELD_COUNT;
    if (side != "w" && side != "b") return FenRecord::SIDE;
    // The broken rule is dropped here; the caller sees only NOT_PLAYABLE.
    core::Unplayable why;
    return set_up_fen_text(record, why);
}

const char* fen_record_message(FenRecord result, FenMessageForm form) {
    const bool tool = form == FenMessageForm::TOOL;
    switch (result) {
        case FenRecord::SET_UP: break;
        case FenRecord::FIELD_COUNT: return tool ? "the FEN needs 4 to 6 fields" : "4 to 6 fields expected";
        case FenRecord::SIDE: return "the side to move must be w or b";
        case FenRecord::REFUSED: return tool ? "cannot read the FEN" : "unreadable";
        case FenRecord::NOT_PLAYABLE: return tool ? "the FEN is no playable position" : "not a playable position";
    }
    return nullptr;
}

}  // namespace notation
