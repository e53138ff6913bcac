#include "search/tt.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/position.h"
#include "util/bits.h"
#include "util/cpu.h"
#include "util/platform.h"

namespace search {

TableEntry* tt_entries = nullptr;
int tt_entry_count = 0;
int tt_megabytes = DEFAULT_TT_MEGABYTES;
uint64_t tt_peeks = 0, tt_hits = 0, tt_misses = 0;

namespace {
// key % tt_entry_count without a division: with M = ceil(2^128 / n), the
// remainder is the top 64 bits of (M * key mod 2^128) * n, exact for every
// 64-bit key and every n (Lemire, Kaser and Kurz, "Faster remainder by
// direct computation", 2019). M is worked out again whenever n changes and
// kept as its two 64-bit halves; the products go through util::mul_high,
// which is one instruction where the processor has it.
struct Remainder {
    uint64_t n;
    uint64_t m_high, m_low;
};
Remainder remainder{0, 0, 0};

uint64_t slot_index(uint64_t key) {
    const uint64_t n = uint64_t(tt_entry_count);
    if (remainder.n != n) {
        const __uint128_t m = ~__uint128_t(0) / n + 1;
        remainder = {n, uint64_t(m >> 64), uint64_t(m)};
    }
    // low = M * key mod 2^128, as two halves.
    const uint64_t low_low = remainder.m_low * key;
    const uint64_t low_high = util::mul_high(remainder.m_low, key) + remainder.m_high * key;
    // (low * n) >> 128: the high half of low_high * n, plus the carry out of
    // its low half and the high half of low_low * n.
    const uint64_t bottom = util::mul_high(low_low, n);
    const uint64_t top_low = low_high * n;
    return util::mul_high(low_high, n) + uint64_t(top_low + bottom < top_low);
}

// The search stores right after a probe of the same key: the slot of the
// last key asked for is kept, so the division is made once. The table's
// address and size are part of what is kept, as a new table moves them.
struct LastSlot {
    uint64_t key;
    const TableEntry* table;
    int count;
    TableEntry* entry;
};
LastSlot last_slot{0, nullptr, 0, nullptr};

TableEntry* slot_of(uint64_t key) {
    if (key != last_slot.key || last_slot.table != tt_entries || last_slot.count != tt_entry_count)
        last_slot = {key, tt_entries, tt_entry_count, &tt_entries[slot_index(key)]};
    return last_slot.entry;
}
}  // namespace

uint64_t tt_slot_index(uint64_t key) { return tt_entries != nullptr ? slot_index(key) : 0; }

bool tt_allocate() {
    // One record per 32 bytes, a megabyte counted as 1000000 bytes. The
    // record's share of a byte is a power of two, so the product is exact.
    constexpr double BYTES_PER_MEGABYTE = 1000000.0, RECORDS_PER_BYTE = 1.0 / sizeof(TableEntry);
    static_assert(RECORDS_PER_BYTE == 0.03125);
    const double count = double(tt_megabytes) * BYTES_PER_MEGABYTE * RECORDS_PER_BYTE;
    if (count >= 1.0 && count <= double(INT_MAX)) {
        tt_entry_count = int(count);
        // On cache-line boundaries, so that no record spans two lines (a
        // probe is then one memory access), and a table of 2 MB or more on
        // huge-page boundaries, offered to the kernel as huge pages: probes
        // all over the table then miss the TLB far less. The aligned allocation
        // wants a size that is a multiple of the alignment.
        constexpr size_t HUGE_PAGE = size_t(2) << 20, CACHE_LINE = 64;
        static_assert(CACHE_LINE % sizeof(TableEntry) == 0);
        size_t bytes = size_t(tt_entry_count) * sizeof(TableEntry);
        const size_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : CACHE_LINE;
        bytes = (bytes + alignment - 1) & ~(alignment - 1);
        tt_entries = static_cast<TableEntry*>(util::allocate_aligned(alignment, bytes));
        if (tt_entries != nullptr && alignment == HUGE_PAGE) util::advise_huge_pages(tt_entries, bytes);
    }
    if (tt_entries == nullptr) {
        tt_entry_count = 0;
        return false;
    }
    return true;
}

bool tt_resize(int megabytes) {
    TableEntry* const old_entries = tt_entries;
    const int old_count = tt_entry_count, old_megabytes = tt_megabytes;
    tt_entries = nullptr;
    tt_megabytes = megabytes;
    if (!tt_allocate()) {
        tt_entries = old_entries;
        tt_entry_count = old_count;
        tt_megabytes = old_megabytes;
        return false;
    }
    util::release_aligned(old_entries);
    tt_clear();
    return true;
}

namespace {
TableEntry* hidden_entries = nullptr;
}  // namespace

void tt_set_in_use(bool in_use) {
    if (!in_use && tt_entries != nullptr) {
        hidden_entries = tt_entries;
        tt_entries = nullptr;
    } else if (in_use && hidden_entries != nullptr) {
        tt_entries = hidden_entries;
        hidden_entries = nullptr;
    }
}

void tt_free() {
    if (tt_entries != nullptr) {
        util::release_aligned(tt_entries);
        tt_entries = nullptr;
        tt_entry_count = 0;
    }
}

TableEntry* tt_prefetch(uint64_t key) {
    if (tt_entries == nullptr) return nullptr;
    TableEntry* const e = &tt_entries[slot_index(key)];
    util::cpu::prefetch(e);
    return e;
}

void tt_clear() {
    if (tt_entries != nullptr)
        std::memset(static_cast<void*>(tt_entries), 0, size_t(tt_entry_count) * sizeof(TableEntry));
}

void tt_store(core::MoveWord move, int stamp, int score, int bound) {
    tt_store_for(core::hash_key, move, stamp, score, bound);
}

void tt_store_for(uint64_t key, core::MoveWord move, int stamp, int score, int bound) {
    if (tt_entries == nullptr) return;
    TableEntry* e = slot_of(key);
    e->key = key;
    e->move = move;
    e->score = score;
    e->bound = bound;
    e->ply_stamp = stamp;
}

TableEntry* tt_slot(uint64_t key) { return tt_entries != nullptr ? slot_of(key) : nullptr; }

int tt_probe(int min_stamp) { return tt_probe(min_stamp, INT_MIN, INT_MAX); }

int tt_probe(int min_stamp, int alpha, int beta) {
    const int r = tt_peek(tt_slot(core::hash_key), core::hash_key, min_stamp, alpha, beta);
    if (r != TT_MISS)
        tt_count_hit();
    else
        tt_count_miss();
    return r;
}

int tt_peek(TableEntry* slot, uint64_t key, int min_stamp, int alpha, int beta) {
    if (slot == nullptr) return TT_MISS;
    last_slot = {key, tt_entries, tt_entry_count, slot};
    if (slot->key != key || slot->ply_stamp < min_stamp) return TT_MISS;
    const int s = slot->score;
    switch (slot->bound) {
        case BOUND_EXACT: return s;
        case BOUND_LOWER: return s >= beta ? s : TT_MISS;
        case BOUND_UPPER: return s <= alpha ? s : TT_MISS;
        default: return TT_MISS;
    }
}

void tt_clear_stats() { tt_peeks = tt_hits = tt_misses = 0; }

int tt_count_stamps(int lo, std::span<int> counts) {
    for (int& c : counts) c = 0;
    const int hi = lo + int(counts.size());
    int total = 0;
    for (int i = 0; i < tt_entry_count; ++i) {
        const TableEntry& e = tt_entries[i];
        if (e.key != 0 && e.ply_stamp >= lo && e.ply_stamp < hi) {
            ++counts[size_t(e.ply_stamp - lo)];
            ++total;
        }
    }
    return total;
}

}  // namespace search
