// util/cpu.h: the one check of the processor and the switches of its
// kernels. The kernels themselves are tested against the plain paths in
// movegen_test (AVX2) and perft_test (popcnt).
#include <gtest/gtest.h>

#include <stdexcept>

#include "util/cpu.h"

namespace {

using util::cpu::Features;

bool same(const Features& a, const Features& b) { return a.avx2 == b.avx2 && a.popcnt == b.popcnt; }

TEST(Cpu, OneAnswerFromTheProcessor) {
    EXPECT_TRUE(same(util::cpu::detect(), util::cpu::available));
#if !SORRELGRANGE_X86_KERNELS
    // Builds without the kernels run the plain paths only.
    EXPECT_FALSE(util::cpu::available.avx2);
    EXPECT_FALSE(util::cpu::available.popcnt);
#endif
    // A processor with AVX2 has the population count too.
    if (util::cpu::available.avx2) {
        EXPECT_TRUE(util::cpu::available.popcnt);
    }
}

TEST(Cpu, TheGuardPutsTheSwitchesBackHoweverTheScopeEnds) {
    const Features before = util::cpu::features;
    {
        const util::cpu::FeatureGuard guard;
        util::cpu::features = {!before.avx2, !before.popcnt};
    }
    EXPECT_TRUE(same(util::cpu::features, before));
    try {
        const util::cpu::FeatureGuard guard;
        util::cpu::features = {false, false};
        throw std::runtime_error("leaving early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(same(util::cpu::features, before));
}

}  // namespace
