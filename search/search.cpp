#include "search/search.h"

#include <algorithm>
#include <utility>
#include <array>
#include <climits>
#include <cstdint>

#include "core/attacks.h"
#include "core/makemove.h"
#include "core/movegen.h"
#include "core/rules.h"
#include "eval/evaluate.h"
#include "search/select.h"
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
bool lead_with_captures = true;

void init_search() { set_quiet_order(history_scores); }

namespace {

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

// A poll has come since the last progress report. The report waits for the
// next node of the full-width search above the horizon, so that the
// horizon and the capture search never call out of the search: the
// WebAssembly engine gives way to its event loop in the report, and only
// the functions that may be on the stack then pay for being able to
// (Asyncify instruments them).
bool report_due = false;

void poll_limits() {
    polled_nodes += uint64_t(poll_period);
    if (search_node_limit != 0 && polled_nodes >= search_node_limit) abort_search();
    if (fine_clock_checks && util::clock_ms() >= search_deadline_ms) abort_search();
    set_poll_period();
    report_due = poll_report != nullptr;
}

// The report that a poll made due; a stop it lets in ends the search here.
void report_progress() {
    report_due = false;
    poll_report();
    if (stop_requested.load(std::memory_order_relaxed)) abort_search();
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

// ---- The capture search
//
// A capture-search node at ply p, with `cap` plies of captures left:
//   1. it reaches its ply (max_qdepth), its count is taken and the limits
//      are asked (enter_capture_node);
//   2. its evaluation e;
//   3. what it answers before it looks at a capture (standing_answer): e
//      with no plies left or at the last generating ply, beta when e
//      stands at or above it;
//   4. otherwise its captures, best first (search_captures).
// A child whose evaluation is known without making its move
// (eval::evaluate_after) takes steps 1 to 3 unmade, and its move is made
// for step 4 alone (capture_child). The count, the limits and the deepest
// ply see the same steps in the same order either way.

// The captures of a node whose steps 1 to 3 are taken, with its evaluation
// e: its step 4.
int search_captures(int e, int alpha, int beta, int cap);

// The evaluation's terms of the node at each ply, where a node has them
// for its children: a capture-search node, and a depth-1 node.
std::array<eval::Terms, MAX_PLY + 1> ply_terms;

// Step 1. A node below the horizon reaches its ply before its count is
// taken; the first node of a capture search (FIRST, at the horizon) only
// when it may look at a capture.
template <bool FIRST>
inline void enter_capture_node(int p, int cap) {
    if ((!FIRST || (cap > 0 && p < LAST_GENERATING_PLY)) && p > max_qdepth) max_qdepth = p;
    ++qnode_count;
    if (qnode_count > capture_node_ceiling) abort_search();
    count_towards_limits();
}

// Step 3 of a node at ply p with the evaluation e; NO_ANSWER when its
// captures must be searched.
constexpr int NO_ANSWER = INT_MIN;
inline int standing_answer(int p, int e, int beta, int cap) {
    if (cap <= 0 || p >= LAST_GENERATING_PLY) return e;
    if (e >= beta) return beta;
    return NO_ANSWER;
}

// Steps 2 to 4 of the node on the board, whose step 1 is taken.
inline int made_capture_node(int alpha, int beta, int cap) {
    const int p = search_ply;
    ply_terms[p] = eval::position_terms();
    const int e = eval::evaluate_terms(ply_terms[p]);
    const int r = standing_answer(p, e, beta, cap);
    return r != NO_ANSWER ? r : search_captures(e, alpha, beta, cap);
}

// A move whose child apply_generated_move makes with no attack test, and so
// surely makes: such a child is legal before it is made, its key is known
// exactly (key_after), and so is its evaluation unless evaluate_after
// answers NO_EVALUATION.
inline bool legal_unmade(const LegalityTest& legality, MoveWord m) {
    return needs_no_attack_test(legality, m) && game_ply < UNDO_CAPACITY;
}

// The capture-search child of the node on the board for its generated move
// m, with cap plies left: its value from its own view, NO_ANSWER when m is
// illegal. e is its evaluation when known without making m (m is then
// legal_unmade), NO_EVALUATION otherwise, and the child is made for all its
// steps. FIRST as for enter_capture_node.
template <bool FIRST>
inline int capture_child(const LegalityTest& legality, MoveWord m, int e, int alpha, int beta, int cap) {
    if (e == eval::NO_EVALUATION) {
        if (!apply_generated_move(legality, m)) return NO_ANSWER;
        enter_capture_node<FIRST>(search_ply, cap);
        const int r = made_capture_node(alpha, beta, cap);
        retract_move();
        return r;
    }
    enter_capture_node<FIRST>(search_ply + 1, cap);
    int r = standing_answer(search_ply + 1, e, beta, cap);
    if (r != NO_ANSWER) return r;
    apply_generated_move(legality, m);
    r = search_captures(e, alpha, beta, cap);
    retract_move();
    return r;
}

// ---- The horizon

// The key of a node's child and its table slot, loading ahead.
struct ChildSlot {
    uint64_t key;
    TableEntry* slot;
};
inline ChildSlot prefetch_child(MoveWord m) {
    const uint64_t key = key_after(m);
    return {key, tt_prefetch(key)};
}

// 2. Horizon: the table first, then the capture search, whose score is
// stored with its kind in the window alpha..beta. The capture search fails
// hard, so a score at an edge of the window is only a bound: stored as
// exact, a later probe with another window would take the bound for the
// value (a bound near a mate score would then come back as a mate that is
// not there). A bound answers a later probe only where it settles that
// probe's window. `node` holds the node's key and slot, and capture() runs its
// capture search. MADE: the node on the board, its count taken. Otherwise
// the child of a depth-1 node for a legal_unmade move, its slot loading
// (prefetch_child): its count is taken once its slot is asked, and its
// move is made only when the child's own moves are searched.
template <bool MADE, typename CaptureSearch>
[[gnu::always_inline]] inline int horizon_step(ChildSlot node, int alpha, int beta, CaptureSearch capture) {
    const int ply = MADE ? game_ply : game_ply + 1;
    int r = tt_peek(node.slot, node.key, ply, alpha, beta);
    if (!MADE) enter_node(search_ply + 1);
    if (r != TT_MISS) {
        tt_count_hit();
        return r;
    }
    tt_count_miss();
    r = capture();
    tt_store_for(node.key, 0, ply, r, bound_kind(r, alpha, beta));
    return r;
}

// The horizon child of a depth-1 node for the legal_unmade move m.
inline int horizon_child(const LegalityTest& legality, MoveWord m, ChildSlot child, int alpha, int beta) {
    return horizon_step<false>(child, alpha, beta, [&] {
        const int p = search_ply;
        const int e = eval::evaluate_after(ply_terms[p], m, ply_terms[p + 1]);
        return capture_child<true>(legality, m, e, alpha, beta, CAPTURE_DEPTH_CAP);
    });
}

// ---- The moves of a node

// The highest score in history_scores, which no quiet move's order score
// passes: found again at every root, kept up as the search adds to it.
int history_peak = 0;

void rescan_history_peak() {
    int peak = history_scores[0][0];
    for (const auto& row : history_scores)
        for (int h : row) peak = std::max(peak, h);
    history_peak = peak;
}

// The move that a depth-1 node's list would select first, when its
// captures alone tell it (0 otherwise): the best capture, when its score
// passes the history's peak (so every quiet move's) and the side to move
// has no pawn on its seventh rank (so the list has no promotion). The
// captures' list holds the whole list's captures in the same order but for
// en passant, whose score no other capture has; the captures' list of ply
// p is generated.
MoveWord leading_capture(int p) {
    if (kind_squares[PAWN] & color_squares[side_to_move] & last_step_rank(side_to_move)) return 0;
    generate_captures();
    const int start = ply_list_start[p], end = ply_list_end[p];
    if (start == end) return 0;
    select_move(start, end);
    return move_stack[start].order_score > history_peak ? move_stack[start].move : 0;
}

// A node of alpha_beta while it searches its moves. Its children lie at the
// horizon when its depth is 1; not at the root, whose moves pass the root
// filter once made, those children may be taken unmade (horizon_child).
struct Node {
    int p;
    int depth;
    int alpha;
    int beta;
    bool unmade_children;
    LegalityTest legality;
    bool legal_found;
};

// The child of the legal move m, from node n's view; NO_ANSWER when m is
// not searched (illegal, or left out at the root). `child` holds the key
// after m and its table slot, known at depth 1.
[[gnu::always_inline]] inline int search_child(const Node& n, MoveWord m, ChildSlot child) {
    // A child at the horizon begins with the table: asked first, it spares
    // making and taking back the moves it answers.
    if (n.unmade_children && legal_unmade(n.legality, m))
        return -horizon_child(n.legality, m, child, -n.beta, -n.alpha);
    if (!apply_generated_move(n.legality, m)) return NO_ANSWER;
    if (n.p == 0 && !enter_root_move(m)) {
        retract_move();
        return NO_ANSWER;
    }
    const int v = -alpha_beta(n.depth - 1, -n.beta, -n.alpha);
    retract_move();
    return v;
}

// The line update of a move m that raised alpha at ply p: m, then the
// line of its child.
inline void update_line(int p, MoveWord m) {
    pv_table[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; ++j) pv_table[p][j] = pv_table[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}

// The value v of m's child (NO_ANSWER when m was not searched): true when it
// refutes the node, which then answers beta; otherwise a move that raises
// alpha earns its history credit (the node's depth) and its line.
[[gnu::always_inline]] inline bool refutes(Node& n, MoveWord m, int v) {
    if (v == NO_ANSWER) return false;
    if (v >= n.beta) return true;
    if (v > n.alpha) {
        int& credit = history_scores[move_from(m)][move_to(m)];
        credit += n.depth;
        if (credit > history_peak) history_peak = credit;
        update_line(n.p, m);
        n.alpha = v;
        if (n.p == 0) root_best_score = v;
    }
    n.legal_found = true;
    return false;
}

// With the leading capture searched first, the whole list's first selection
// would have found the same move and swapped it to the start: it is
// swapped there. Returns the first entry still to be searched.
inline int put_leading_capture_first(int start, int end, MoveWord first) {
    if (first == 0) return start;
    for (int i = start; i < end; ++i) {
        if (move_stack[i].move == first) {
            std::swap(move_stack[start], move_stack[i]);
            break;
        }
    }
    return start + 1;
}

// 5. Continue the previous principal variation: its move at ply p, when the
// list has it, is searched first, and the line is followed below it.
inline void follow_pv(int p, int start, int end) {
    if (!following_pv) return;
    following_pv = false;
    for (int i = start; i < end; ++i) {
        if (move_stack[i].move == pv_table[0][p]) {
            following_pv = true;
            move_stack[i].order_score += PV_ORDER_BONUS;
            break;
        }
    }
}

// 6. The moves from `next` on, selected in turn; true at a cut-off.
[[gnu::always_inline]] inline bool search_in_order(Node& n, int next, int start, int end) {
    Keys keys = Keys::NOT_YET;
    for (int i = next; i < end; ++i) {
        const MoveWord m = select_entry(i, end, start, keys);
        if (refutes(n, m, search_child(n, m, ChildSlot{0, nullptr}))) return true;
    }
    return false;
}

// 6, at depth 1: the children begin with a table probe, so their slots
// start loading PREFETCH_AHEAD children ahead of their turn, their keys
// kept meanwhile in a ring of PREFETCH_RING. Selecting entries ahead
// changes nothing: the list does not change while a child is searched,
// and the selections are made in the same order.
constexpr int PREFETCH_AHEAD = 2;
constexpr int PREFETCH_RING = 4;
static_assert(PREFETCH_AHEAD < PREFETCH_RING);

[[gnu::always_inline]] inline bool search_prefetching(Node& n, int next, int start, int end) {
    Keys keys = Keys::NOT_YET;
    std::array<ChildSlot, PREFETCH_RING> ring;  // of the entry at i, at i % PREFETCH_RING
    int ahead = next;                           // entries below it are selected
    auto select_ahead = [&]() {
        ring[size_t(ahead % PREFETCH_RING)] = prefetch_child(select_entry(ahead, end, start, keys));
        ++ahead;
    };
    while (ahead < end && ahead < next + PREFETCH_AHEAD) select_ahead();
    for (int i = next; i < end; ++i) {
        if (ahead < end) select_ahead();
        const MoveWord m = move_stack[i].move;
        if (refutes(n, m, search_child(n, m, ring[size_t(i % PREFETCH_RING)]))) return true;
    }
    return false;
}

// Steps 4 to 6 of a node: true when a move refutes it.
[[gnu::always_inline]] inline bool search_moves(Node& n) {
    const int p = n.p;
    // 4. A depth-1 node's first move from its captures alone, when they
    // tell it: most such nodes are refuted by it, and never need the rest.
    // Its child's table slot loads while the node sets up.
    const MoveWord first = n.unmade_children && !following_pv && lead_with_captures ? leading_capture(p) : 0;
    const ChildSlot first_slot = first != 0 ? prefetch_child(first) : ChildSlot{0, nullptr};
    n.legality = making_test();
    if (n.unmade_children) ply_terms[p] = eval::position_terms();
    if (first != 0 && refutes(n, first, search_child(n, first, first_slot))) return true;

    generate_moves();
    const int start = ply_list_start[p];
    const int next = put_leading_capture_first(start, ply_list_end[p], first);
    follow_pv(p, start, ply_list_end[p]);
    const int end = ply_list_end[p];
    return n.depth == 1 ? search_prefetching(n, next, start, end) : search_in_order(n, next, start, end);
}

}  // namespace

void begin_polling() {
    polled_nodes = 0;
    report_due = false;
    set_poll_period();
}

int alpha_beta(int depth, int alpha, int beta) {
    const int p = search_ply;

    // 1. Deadline
    enter_node(p);

    // 2. Horizon: table first, then quiescence
    if (depth <= 0 || p >= LAST_GENERATING_PLY)
        return horizon_step<true>(ChildSlot{hash_key, tt_slot(hash_key)}, alpha, beta,
                                  [&] { return capture_search(alpha, beta, CAPTURE_DEPTH_CAP); });

    if (report_due) report_progress();
    if (p == 0) rescan_history_peak();

    // 3. Repetition, never at the root
    if (p != 0 && repetition_count() != 0) return 0;

    // 4 to 6. The moves, made with the pins of the position at hand
    Node n{p, depth, alpha, beta, depth == 1 && p != 0, {}, false};
    if (search_moves(n)) return beta;

    // 7. End of node
    // A node whose fifty-move clock has run out is a draw once its moves are searched.
    if (n.legal_found) return fifty_clock < core::FIFTY_MOVE_PLIES ? n.alpha : 0;
    return side_in_check(side_to_move) ? p - MATE_SCORE : 0;
}

int capture_search(int alpha, int beta, int cap) {
    enter_capture_node<true>(search_ply, cap);
    return made_capture_node(alpha, beta, cap);
}

namespace {

int search_captures(int e, int alpha, int beta, int cap) {
    const int p = search_ply;
    int a = alpha > e ? alpha : e;

    generate_captures();
    if (ply_list_start[p] == ply_list_end[p]) return a;
    const LegalityTest legality = making_test();
    for (int i = ply_list_start[p]; i < ply_list_end[p]; ++i) {
        const MoveWord m = select_move(i, ply_list_end[p]);
        const int child_eval =
            legal_unmade(legality, m) ? eval::evaluate_after(ply_terms[p], m, ply_terms[p + 1]) : eval::NO_EVALUATION;
        const int r = capture_child<false>(legality, m, child_eval, -beta, -a, cap - 1);
        if (r == NO_ANSWER) continue;
        const int v = -r;
        if (v >= beta) return beta;
        if (v > a) a = v;
    }
    return a;
}

}  // namespace

}  // namespace search
