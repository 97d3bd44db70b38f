// SPDX-License-Identifier: GPL-2.0-or-later
// The lane kernels for AVX2, eight lanes. Only this file is built for AVX2; the engine runs it only where
// the processor has it.
#include "engine/LaneKernel.hpp"

namespace kuvaro {

const LaneKernelTable* avx2LaneKernels() {
    return &lanes::kTable<xsimd::avx2>;
}

} // namespace kuvaro
