// FEN text, then a walk through the position it sets up.
//
// Input: the FEN text up to the first line feed; each byte after it is one
// step of the walk: 0xFF takes the last move back (checked against the
// position before it), 0xFE runs a tiny search (the position must be as
// before and its move legal), any other byte plays legal move number
// (byte % count). After every step the position is checked and every move
// of it is made and taken back. At the end the walk is taken back to the
// loaded position, which must come back exactly.
#include <string>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "core/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "frontends/game.h"
#include "fuzz/fuzz_support.h"
#include "notation/fen.h"
#include "search/driver.h"
#include "search/search.h"

using namespace core;
using namespace notation;

namespace {

constexpr int MAX_STEPS = 64;

void tiny_search() {
    const fuzz::Snapshot before = fuzz::snapshot();
    const bool has_legal = !fuzz::legal_moves().empty();
    search::choose_computer_move(search::QUIET_OUTPUT, frontends::turn_limits());
    fuzz::require(fuzz::snapshot() == before, "the search changed the position");
    fuzz::require(search_ply == 0, "search left search_ply");
    const MoveWord m = search::pv_table[0][0];
    if (m != 0) fuzz::require(fuzz::is_generated_legal_move(m), "the search chose an illegal move");
    if (has_legal && !search::search_stopped) fuzz::require(m != 0, "a finished search found no move");
    if (!has_legal) fuzz::require(m == 0, "a move chosen where there is none");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::init_engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t eol = input.find('\n');
    const std::string_view fen = input.substr(0, eol);
    const std::string_view steps = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    fuzz::limit_search(1, 5);

    if (notation::parse_fen(fen) == 0) {
        fuzz::require(position_is_consistent(), "inconsistent after a refused FEN");
        for (int sq = 0; sq < 64; ++sq) fuzz::require(cell_empty(sq), "a refused FEN left pieces");
        return 0;
    }
    fuzz::check_position(true);
    fuzz::require(game_ply == history_floor, "a FEN load must start the history");
    fuzz::require(fifty_clock <= 9999, "fifty_clock beyond its clamp");
    eval::evaluate_position();
    eval::scan_pawns();
    eval::pawn_structure_score(side_to_move);
    eval::king_safety_score(side_to_move);
    repetition_count();

    const fuzz::Snapshot loaded = fuzz::snapshot();
    fuzz::check_all_moves_round_trip();
    check_game_over();
    fuzz::require(fuzz::snapshot() == loaded, "check_game_over changed the position");

    std::vector<fuzz::Snapshot> trail;
    int count = 0;
    for (unsigned char step : steps) {
        if (++count > MAX_STEPS) break;
        if (step == 0xFF) {
            if (trail.empty()) continue;
            take_back_move();
            fuzz::require(fuzz::snapshot() == trail.back(), "retract_move did not restore the position");
            trail.pop_back();
            continue;
        }
        if (step == 0xFE) {
            tiny_search();
            continue;
        }
        const std::vector<MoveWord> legal = fuzz::legal_moves();
        if (legal.empty() || !game_has_room()) break;
        trail.push_back(fuzz::snapshot());
        fuzz::require(play_move(legal[step % legal.size()]) == 1, "a legal move was refused");
        fuzz::check_position(true);
        fuzz::check_all_moves_round_trip();
        repetition_count();
        eval::evaluate_position();
    }
    while (!trail.empty()) {
        retract_move();
        trail.pop_back();
    }
    search_ply = 0;
    fuzz::require(fuzz::snapshot() == loaded, "taking the walk back did not give the loaded position");
    return 0;
}
