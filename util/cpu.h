// The processor features the engine has faster paths for, found once.
//
// A path that needs a feature is a kernel of its own, in a file named for
// its instruction set (core/movegen_avx2.cpp ...), built into every x86-64
// binary with the compiler's target attribute and run only while its flag
// in `features` is on; everything else, and every path on other processors,
// is plain C++. Each kernel gives exactly what the plain path gives, so a
// flag changes speed, never an answer.
#pragma once

namespace util::cpu {

// Whether the build has the x86-64 kernels at all (GCC or clang on x86-64,
// any operating system).
#if defined(__x86_64__) && defined(__GNUC__)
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
