// perft's count of legal moves with the processor's population count
// instruction: core/legal_count.h built for it by the compiler's target
// attribute, run only while util::cpu::features.popcnt is on.
#include "core/legal_count.h"

#if SORRELGRANGE_X86_KERNELS

namespace core::legal_count {

[[gnu::target("popcnt")]] uint64_t count_legal_moves_popcnt(const LegalityTest& t) { return count_legal_moves(t); }

}  // namespace core::legal_count

#endif
