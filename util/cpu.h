// The processor features the engine has faster paths for, found once, and
// the one way those paths are built and chosen.
//
// A kernel is a function of its own, in a file named for its instruction
// set (core/movegen_avx2.cpp ...), marked with the compiler's target
// attribute for that set ([[gnu::target("avx2")]] on its declaration and
// its definition). Nothing else is built for the set: every file is
// compiled with the build's ordinary flags, so that no inline function
// shared with the plain code (util/bits.h ...) can come out of a kernel's
// file with instructions another processor lacks. A kernel inlines the
// plain code it shares (a template or an inline function of a header) and
// the compiler builds that copy for the kernel's set.
//
// The caller picks the kernel by its flag in `features` at each call, with
// the plain path beside it; the kernels exist only where
// SORRELGRANGE_X86_KERNELS is 1, and the plain path runs on every other
// processor (ARM64, WebAssembly) and wherever the flag is off. Each kernel
// gives exactly what the plain path gives, so a flag changes speed, never an
// answer: the differential tests run both. No ifunc and no target_clones:
// the Windows tool chain has neither.
#pragma once

#include <string>

namespace util::cpu {

// Whether the build has the x86-64 kernels at all (GCC or clang on x86-64,
// any operating system; a build configured with SORRELGRANGE_KERNELS=OFF
// has none).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(SORRELGRANGE_NO_KERNELS)
#define SORRELGRANGE_X86_KERNELS 1
#else
#define SORRELGRANGE_X86_KERNELS 0
#endif

struct Features {
    bool avx2 = false;    // 256-bit integer vectors, with registers the system saves
    bool popcnt = false;  // the population count instruction
};

// Asks the processor; all false where the build has no kernels.
Features detect();
// What this processor has, as detect() found it when the program started.
extern const Features available;
// What the engine uses: starts as `available`. A test turns a flag off to
// run the plain path (and on again only where `available` has it).
extern Features features;

// The kernels, each with the flag it runs under.
struct Kernel {
    const char* name;
    const char* instruction_set;
    bool Features::*flag;
};
inline constexpr Kernel KERNELS[] = {
    {"captures", "avx2", &Features::avx2},         // core/movegen_avx2.cpp
    {"move selection", "avx2", &Features::avx2},   // search/select_avx2.cpp
    {"pawn shape", "popcnt", &Features::popcnt},   // eval/pawns_popcnt.cpp
    {"perft count", "popcnt", &Features::popcnt},  // core/perft_popcnt.cpp
};

// One line naming the kernels that `features` runs, as --version and the
// bench print it: "Kernels: captures (avx2), pawn shape (popcnt)", or
// "Kernels: none (plain code on every path)".
std::string kernels_line();

// Puts `features` back as it was when the guard was made, however the
// scope ends.
class FeatureGuard {
public:
    FeatureGuard() : saved_(features) {}
    ~FeatureGuard() { features = saved_; }
    FeatureGuard(const FeatureGuard&) = delete;
    FeatureGuard& operator=(const FeatureGuard&) = delete;

private:
    Features saved_;
};

// Asks the memory system to start bringing the cache line at p closer; a
// hint that changes no answer (nothing where the compiler has no such hint).
inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace util::cpu
