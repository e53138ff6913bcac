/*
 * Formats a search's progress and totals as text on standard output, through callbacks gathered in
 * one table. The functions keep no state between calls: each works only from the values or the
 * record it is handed. They stay private to this file, so callers reach them through the table
 * alone.
 */
#include "frontends/search_report.h"

#include <cstdint>
#include <cstdio>

#include "notation/movetext.h"

namespace frontends {

namespace {

// " %.2f" per ratio of successive iterations, then the mean; the list stops
// at the first iteration with no nodes.
void print_branching(const char* label, const char* average_label, const uint64_t* counts, int finished) {
    std::printf("%s", label);
    // This repeats the loop's first test, so n is at least 1 when the mean is taken. Counts 20,
    // 60, 240 print 3.00 4.00 and the mean 3.50.
    if (finished > 1 && counts[1] != 0) {
        float sum = 0.0f;
        int n = 0;
        for (int i = 1; i < finished && counts[i] != 0; ++i) {
            const float ratio = float(counts[i]) / float(counts[i - 1]);
            std::printf(" %.2f", double(ratio));
            sum += ratio;
            ++n;
        }
        std::printf("  %s: %.2f", average_label, double(sum / float(n)));
    }
    std::printf("\n");
}

void print_book_probe(int64_t elapsed_ms) { std::printf("Book %4.2g\n", double(elapsed_ms) / 1000.0); }

void print_iteration_header() { std::printf("ply  time    nodes   qnodes    total    score  pv\n"); }

void print_iteration(const search::IterationInfo& it) {
    // Two significant digits: 123000 ms prints as 1.2e+02, wider than its column.
    std::printf("%2d  %5.2g%9llu%9llu  %9llu %5d  ", it.depth, double(it.iteration_ms) / 1000.0,
                (unsigned long long)it.nodes, (unsigned long long)it.qnodes, (unsigned long long)(it.nodes + it.qnodes),
                it.score);
    for (int i = 0; i < it.pv_length; ++i) std::printf(" %s", notation::move_to_text(it.pv[i]));
    std::printf("\n");
    // Shows the row at once even when stdout is a buffered pipe.
    std::fflush(stdout);
}

// Only a search that ran to its last iteration reports its statistics.
void print_statistics(const search::SearchSummary& s) {
    if (s.stopped) return;
    print_branching("Bfact: ", "AveBfact", s.iteration_nodes, s.finished);
    print_branching("QBfact: ", "AveQBfact", s.iteration_qnodes, s.finished);
    const unsigned long long total = s.total_nodes + s.total_qnodes;
    std::printf("Total ABnodes: %llu, Total qnodes: %llu, Total nodes: %llu\n", (unsigned long long)s.total_nodes,
                (unsigned long long)s.total_qnodes, total);
    const double elapsed = double(s.elapsed_ms) / 1000.0;
    // A search under one millisecond has elapsed 0, so the rate is set to 0 instead of dividing.
    const long long rate = elapsed == 0.0 ? 0 : (long long)(double(total) / elapsed);
    std::printf("Execution time: %.4g seconds, %.4lld nodes per second\n", elapsed, rate);
    std::printf("Max quiescent depth: %d\n\n", s.max_qdepth);
}

}  // namespace

// Filled by position: the two nulls stand where UCI_OUTPUT has its unfinished line and book move.
const search::SearchOutput CONSOLE_OUTPUT{
    print_book_probe, print_iteration_header, print_iteration, print_statistics, nullptr, nullptr, print_iteration};

}  // namespace frontends
