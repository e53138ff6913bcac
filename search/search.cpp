#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "eval/evaluate.h"
#include "search/tt.h"
#include "util/clock.h"

namespace search {

using namespace core;

uint64_t node_count = 0;
uint64_t qnode_count = 0;
int max_qdepth = 0;
MoveWord pv_table[MAX_PLY][MAX_PLY];
std::array<int, MAX_PLY> pv_length{};
bool following_pv = false;
int64_t search_deadline_ms = 0;
bool search_stopped = false;
uint64_t capture_node_ceiling = UINT64_MAX;
std::atomic<bool> stop_requested{false};
uint64_t search_node_limit = 0;
bool fine_clock_checks = false;
int history_scores[64][64];
bool (*root_filter)(MoveWord m) = nullptr;
MoveWord root_move = 0;
int root_move_number = 0;
int root_best_score = 0;
void (*poll_report)() = nullptr;

namespace {
// The generator reads the history through core's pointer; it is set before
// main, as soon as the search is part of the program.
[[maybe_unused]] const bool history_attached = (quiet_order_scores = &history_scores, true);
}  // namespace

namespace {

// Swap the best remaining entry (highest score, earliest among equals) to i.
// Each entry is read as one number, its score above its distance from the
// end of the list, so that the greatest number is the highest score at its
// earliest entry, and the scan is a plain maximum with no branch to guess.
// Scores are far inside 47 bits (history counts are ints, the bonuses below
// 2^24) and lists far shorter than 2^16 entries.
void select_move(int i, int end) {
    constexpr int64_t RANK = int64_t(1) << 16;
    // Nothing above the floor leaves the entry at i where it is.
    constexpr int64_t NONE = SELECTION_FLOOR * RANK + (RANK - 1);
    int64_t top = NONE;
    for (int j = i; j < end; ++j) top = std::max(top, move_stack[j].order_score * RANK + (end - j));
    if (top == NONE) return;
    // A swap of an entry with itself changes nothing and costs less than a
    // branch that guesses whether it happens.
    const int best = end - int(top & (RANK - 1));
    const MoveEntry tmp = move_stack[i];
    move_stack[i] = move_stack[best];
    move_stack[best] = tmp;
}

// The same selection over 32-bit keys, four to an instruction: the entry
// at j of a list from `start` has the key
//     (score << 8 | 255 - (j - start)) with the top bit flipped,
// an unsigned number compared as a signed one, so that the greatest key is
// again the highest score at its earliest entry. Keys pay for themselves
// only over many selections, so a list takes them at its third; it takes
// them when every score lies in 0 .. 2^24 - 1 (the bonuses are below it,
// history counts far below it in a search of any reasonable length) and
// it has at most 256 entries; any other list is selected by select_move.
// selection_keys lies beside move_stack, index for index.
std::array<int32_t, MOVE_STACK_SIZE> selection_keys;
constexpr int KEYED_LIST_LIMIT = 256;
constexpr int64_t KEYED_SCORE_LIMIT = int64_t(1) << 24;
constexpr int KEYED_FROM = 2;  // the selection, counted from 0, that keys a list

bool key_list(int i, int end, int start) {
    if (end - start > KEYED_LIST_LIMIT) return false;
    bool fits = true;
    for (int j = i; j < end; ++j) {
        const int64_t score = move_stack[j].order_score;
        fits &= score >= 0 && score < KEYED_SCORE_LIMIT;
        selection_keys[j] = int32_t((uint32_t(score) << 8 | uint32_t(255 - (j - start))) ^ 0x80000000u);
    }
    return fits;
}

void select_keyed(int i, int end, int start) {
    int32_t top = INT32_MIN;
    for (int j = i; j < end; ++j) top = std::max(top, selection_keys[j]);
    const int best = start + 255 - int(uint32_t(top) & 255);
    const MoveEntry tmp = move_stack[i];
    move_stack[i] = move_stack[best];
    move_stack[best] = tmp;
    // The entry that was at i now stands at best: the key of its score there.
    selection_keys[best] = int32_t(uint32_t(selection_keys[i]) - uint32_t(best - i));
}

// The selection at i of a list from `start`.
enum class Keys { NOT_YET, KEYED, UNKEYED };
inline void select_entry(int i, int end, int start, Keys& keys) {
    if (keys == Keys::NOT_YET && i == start + KEYED_FROM) keys = key_list(i, end, start) ? Keys::KEYED : Keys::UNKEYED;
    if (keys == Keys::KEYED)
        select_keyed(i, end, start);
    else
        select_move(i, end);
}

// A depth-1 node's child probes the table first and, on a miss, evaluates
// the position in the capture search: its table slot, and its pawn
// formation's slot when the move changes the pawns, start loading ahead.
// Returns the child's key.
inline uint64_t prefetch_child(MoveWord m) {
    const uint64_t key = key_after(m);
    tt_prefetch(key);
    if (touches_pawns(m)) {
        const PawnSets pawns = pawns_after(m);
        eval::prefetch_pawn_terms(pawns.white, pawns.black);
    }
    return key;
}

// The deepest ply at which a node may still generate a list.
constexpr int LAST_GENERATING_PLY = MAX_PLY - 2;

// Nodes of the search before the current poll period, the length of that
// period, and what is left of it. A period never runs past the node limit,
// so the search stops on the limit's very node.
uint64_t polled_nodes = 0;
int64_t poll_period = POLL_INTERVAL;
int64_t poll_countdown = POLL_INTERVAL;

[[noreturn]] void abort_search() {
    search_stopped = true;
    throw SearchAbort{};
}

void set_poll_period() {
    poll_period = POLL_INTERVAL;
    if (search_node_limit != 0 && search_node_limit - polled_nodes < uint64_t(POLL_INTERVAL))
        poll_period = int64_t(search_node_limit - polled_nodes);
    poll_countdown = poll_period;
}

void poll_limits() {
    polled_nodes += uint64_t(poll_period);
    if (search_node_limit != 0 && polled_nodes >= search_node_limit) abort_search();
    if (fine_clock_checks && util::clock_ms() >= search_deadline_ms) abort_search();
    set_poll_period();
    if (poll_report != nullptr) poll_report();
}

// A legal root move about to be searched: false when the root filter leaves
// it out; otherwise it becomes the root move being searched.
bool enter_root_move(MoveWord m) {
    if (root_filter != nullptr && !root_filter(m)) return false;
    root_move = m;
    ++root_move_number;
    return true;
}

// Every node of either kind: the stop flag, and the poll when it is due.
inline void count_towards_limits() {
    if (--poll_countdown == 0) poll_limits();
    if (stop_requested.load(std::memory_order_relaxed)) abort_search();
}

// The start of a node, up to its first step that depends on the position.
inline void enter_node(int p) {
    ++node_count;
    if ((node_count & CLOCK_CHECK_MASK) == 0 && util::clock_ms() >= search_deadline_ms) abort_search();
    count_towards_limits();
    pv_length[p] = p;
}

// The score of a depth-1 node's child that the table answers at once, for
// a move whose key is known exactly without making it: the child's own
// steps up to its probe are taken as it would take them (the count, the
// limits, its line), and the move is never made. TT_MISS when the child
// must be searched. A table entry of a child made and taken back changes
// nothing that the move's key does not, so the answer is the child's.
inline int child_from_table(const LegalityTest& legality, MoveWord m, uint64_t key) {
    if (!needs_no_attack_test(legality, m) || game_ply >= UNDO_CAPACITY) return TT_MISS;
    const int r = tt_peek(key, game_ply + 1);
    if (r == TT_MISS) return TT_MISS;
    enter_node(search_ply + 1);
    tt_count_hit();
    return r;
}

}  // namespace

void begin_polling() {
    polled_nodes = 0;
    set_poll_period();
}

int alpha_beta(int depth, int alpha, int beta) {
    const int p = search_ply;

    // 1. Deadline
    enter_node(p);

    // 2. Horizon: table first, then quiescence
    if (depth <= 0 || p >= LAST_GENERATING_PLY) {
        int r = tt_probe(game_ply);
        if (r != TT_MISS) return r;
        r = capture_search(alpha, beta, CAPTURE_DEPTH_CAP);
        tt_store(0, game_ply, r, BOUND_EXACT);
        return r;
    }

    // 3. Repetition, never at the root
    if (p != 0 && repetition_count() != 0) return 0;

    generate_moves();
    const int start = ply_list_start[p];

    // 4. Continue the previous principal variation
    if (following_pv) {
        following_pv = false;
        for (int i = start; i < ply_list_end[p]; ++i) {
            if (move_stack[i].move == pv_table[0][p]) {
                following_pv = true;
                move_stack[i].order_score += PV_ORDER_BONUS;
                break;
            }
        }
    }

    // 5. The moves, made with the pins of the position at hand
    const LegalityTest legality = making_test();
    bool legal_found = false;
    Keys keys = Keys::NOT_YET;
    int selected = -1;  // an entry already selected ahead of its turn
    uint64_t next_key = 0;  // the key after that entry's move
    if (depth == 1 && start < ply_list_end[p]) {
        select_entry(start, ply_list_end[p], start, keys);
        next_key = prefetch_child(move_stack[start].move);
        selected = start;
    }
    for (int i = start; i < ply_list_end[p]; ++i) {
        if (i != selected) select_entry(i, ply_list_end[p], start, keys);
        const MoveWord m = move_stack[i].move;
        // The children of a depth-1 node begin with a table probe: start
        // loading the next child's slot while this one is searched (the
        // first child's slot is asked for before the loop).
        // Selecting it now changes nothing: the list does not change while
        // a child is searched, and the selection at i + 1 would find the
        // same entry, so it is not made again.
        const uint64_t key = next_key;
        if (depth == 1 && i + 1 < ply_list_end[p]) {
            select_entry(i + 1, ply_list_end[p], start, keys);
            next_key = prefetch_child(move_stack[i + 1].move);
            selected = i + 1;
        }
        // A child at the horizon begins with the table: asked first, it
        // spares making and taking back the moves it answers.
        int v = depth == 1 && p != 0 ? child_from_table(legality, m, key) : TT_MISS;
        if (v != TT_MISS) {
            v = -v;
        } else {
            if (!apply_generated_move(legality, m)) continue;
            if (p == 0 && !enter_root_move(m)) {
                retract_move();
                continue;
            }
            v = -alpha_beta(depth - 1, -beta, -alpha);
            retract_move();
        }
        if (v >= beta) return beta;
        if (v > alpha) {
            history_scores[move_from(m)][move_to(m)] += depth;
            pv_table[p][p] = m;
            for (int j = p + 1; j < pv_length[p + 1]; ++j) pv_table[p][j] = pv_table[p + 1][j];
            pv_length[p] = pv_length[p + 1];
            alpha = v;
            if (p == 0) root_best_score = v;
        }
        legal_found = true;
    }

    // 6. End of node
    if (legal_found) return fifty_clock < 100 ? alpha : 0;
    return side_in_check(side_to_move) ? p - MATE_SCORE : 0;
}

int capture_search(int alpha, int beta, int cap) {
    const int p = search_ply;
    ++qnode_count;
    if (qnode_count > capture_node_ceiling) abort_search();
    count_towards_limits();
    const int e = eval::evaluate_position();
    if (cap <= 0 || p >= LAST_GENERATING_PLY) return e;
    if (p > max_qdepth) max_qdepth = p;
    if (e >= beta) return beta;
    int a = alpha > e ? alpha : e;

    generate_captures();
    if (ply_list_start[p] == ply_list_end[p]) return a;
    const LegalityTest legality = making_test();
    for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) {
        select_move(i, ply_list_end[p]);
        if (!apply_generated_move(legality, move_stack[i].move)) continue;
        if (search_ply > max_qdepth) max_qdepth = search_ply;
        const int v = -capture_search(-beta, -a, cap - 1);
        retract_move();
        if (v >= beta) return beta;
        if (v > a) a = v;
    }
    return a;
}

}  // namespace search
