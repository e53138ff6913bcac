#include "book/polyglot_build.h"

#include <algorithm>

#include "core/position.h"
#include "core/types.h"

namespace book {

std::vector<GatheredEntry> gathered_entries;

namespace {

constexpr uint32_t NO_ENTRY = UINT32_MAX;

// Slot i holds the index in gathered_entries of an entry, or NO_ENTRY; the
// size is a power of two at least twice the number of entries. An entry's
// first slot depends on its key alone, and probing goes on slot by slot:
// every entry of a key lies between the key's first slot and the next
// empty one.
std::vector<uint32_t> entry_index;

size_t slot_of(uint64_t key, size_t mask) {
    return size_t(key * 0xD6E8FEB86659FD93ULL >> 32) & mask;
}

// Halves the counts of every entry of `key`, rounding up.
void halve_position(uint64_t key) {
    const size_t mask = entry_index.size() - 1;
    for (size_t slot = slot_of(key, mask); entry_index[slot] != NO_ENTRY; slot = (slot + 1) & mask) {
        GatheredEntry& e = gathered_entries[entry_index[slot]];
        if (e.key != key) continue;
        e.games = (e.games + 1) / 2;
        e.score = (e.score + 1) / 2;
    }
}

void grow_index() {
    entry_index.assign(entry_index.empty() ? 1 << 16 : entry_index.size() * 2, NO_ENTRY);
    const size_t mask = entry_index.size() - 1;
    for (uint32_t i = 0; i < gathered_entries.size(); ++i) {
        size_t slot = slot_of(gathered_entries[i].key, mask);
        while (entry_index[slot] != NO_ENTRY) slot = (slot + 1) & mask;
        entry_index[slot] = i;
    }
}

// Polyglot keys by the engine's key of the same position, direct-mapped.
struct RememberedKey {
    uint64_t engine_key;
    uint64_t polyglot_key;
};
constexpr size_t REMEMBERED_KEYS = size_t(1) << 16;
std::vector<RememberedKey> remembered_keys;

}  // namespace

uint64_t gathered_position_key() {
    if (remembered_keys.empty()) remembered_keys.assign(REMEMBERED_KEYS, {0, 0});
    RememberedKey& r = remembered_keys[size_t(core::hash_key) & (REMEMBERED_KEYS - 1)];
    if (r.engine_key != core::hash_key || r.engine_key == 0) r = {core::hash_key, polyglot_key()};
    return r.polyglot_key;
}

int result_score(GameResult result, int mover) {
    switch (result) {
    case GameResult::WHITE_WINS:
        return mover == core::WHITE ? 2 : 0;
    case GameResult::BLACK_WINS:
        return mover == core::BLACK ? 2 : 0;
    default:
        return 1;
    }
}

void clear_polyglot_entries() {
    gathered_entries.clear();
    entry_index.clear();
    remembered_keys.clear();
}

void gather_polyglot_move(uint64_t key, uint16_t move, int score) {
    if (2 * (gathered_entries.size() + 1) > entry_index.size()) grow_index();
    const size_t mask = entry_index.size() - 1;
    size_t slot = slot_of(key, mask);
    for (;; slot = (slot + 1) & mask) {
        const uint32_t i = entry_index[slot];
        if (i == NO_ENTRY) break;
        GatheredEntry& e = gathered_entries[i];
        if (e.key == key && e.move == move) {
            e.games += 1;
            e.score += uint32_t(score);
            if (e.games >= POLYGLOT_HALVING_GAMES) halve_position(key);
            return;
        }
    }
    entry_index[slot] = uint32_t(gathered_entries.size());
    gathered_entries.push_back({key, move, 1, uint32_t(score)});
}

std::vector<PolyglotEntry> polyglot_book_entries() {
    std::vector<PolyglotEntry> book;
    for (const GatheredEntry& e : gathered_entries)
        if (e.games >= uint32_t(POLYGLOT_MIN_GAMES) && e.score > 0)
            book.push_back({e.key, e.move, uint16_t(e.score), 0});
    // (stable: equal weights of a key keep the order their moves were first met)
    std::stable_sort(book.begin(), book.end(), [](const PolyglotEntry& a, const PolyglotEntry& b) {
        return a.key != b.key ? a.key < b.key : a.weight > b.weight;
    });
    return book;
}

}  // namespace book
