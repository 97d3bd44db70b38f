// SPDX-License-Identifier: GPL-2.0-or-later
// The lane kernels for SSE2, four lanes: the baseline of both targets.
#include "engine/LaneKernel.hpp"

namespace kuvaro {

const LaneKernelTable* sse2LaneKernels() {
    return &lanes::kTable<xsimd::sse2>;
}

} // namespace kuvaro
