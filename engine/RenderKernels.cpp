// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/RenderKernels.h"

#include "engine/RenderKernel.hpp"

#include <cmath>

namespace kuvaro {

namespace {

using kernel::renderVoice;

// Indexed by kernel number - 1.
constexpr RenderKernel kKernels[16] = {
    renderVoice<false, false, false, false>, renderVoice<false, false, false, true>,
    renderVoice<false, true, false, false>,  renderVoice<false, true, false, true>,
    renderVoice<true, false, false, false>,  renderVoice<true, false, false, true>,
    renderVoice<true, true, false, false>,   renderVoice<true, true, false, true>,
    renderVoice<false, false, true, false>,  renderVoice<false, false, true, true>,
    renderVoice<false, true, true, false>,   renderVoice<false, true, true, true>,
    renderVoice<true, false, true, false>,   renderVoice<true, false, true, true>,
    renderVoice<true, true, true, false>,    renderVoice<true, true, true, true>,
};

} // namespace

// The weights follow the order of kKernels, whose template flags are reverse, stereo, resampled
// and filtered. A reverse, stereo, filtered choice gives 1 + 1 + 2 + 4 = 8, which is table index
// 7, renderVoice<true, true, false, true>. Changing a weight means reordering the table and
// choiceOf with it.
int kernelNumber(const KernelChoice& choice) {
    return 1 + (choice.filtered ? 1 : 0) + (choice.stereo ? 2 : 0) + (choice.reverse ? 4 : 0) +
           (choice.resampled ? 8 : 0);
}

RenderKernel chooseKernel(const KernelChoice& choice) {
    return kKernels[kernelNumber(choice) - 1];
}

RenderKernel kernelByNumber(int number) {
    // Numbers outside 1..16 give null, so a caller with an unchecked number has to test the result
    // before calling it.
    return number >= 1 && number <= 16 ? kKernels[number - 1] : nullptr;
}

double foldIntoSample(double position, double len, bool reverse) {
    double folded = std::fmod(position, len);
    // fmod keeps the sign of position, so a negative remainder is lifted by one length: with len
    // 100, -30 becomes 70. Reverse playback also lifts 0, so 200 becomes 100.
    if (reverse ? folded <= 0.0 : folded < 0.0) {
        folded += len;
    }
    return folded;
}

} // namespace kuvaro
