// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/PhaseVocoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kuvaro::own {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float twoPi = 2.0f * pi;
// A spectral peak must stand above this share of the frame's strongest bin (80 dB down).
constexpr float peakFloor = 1e-8f;
// The outline that formant correction moves keeps detail down to about this width of the recording.
constexpr double envelopeResolutionHz = 350.0;
// A partial counts as steady where its level changed by less than this factor (3 dB) over one hop.
constexpr float steadyLevelRatio = 2.0f;
// Output frames one render call may ask for at most, beyond the frames of one window.
constexpr int maxRender = 16384;

// Takes off the nearest whole number of turns, which leaves a value between -pi and pi: a phase of
// 7 rounds to one turn and becomes about 0.717.
float wrapPhase(float phase) {
    return phase - twoPi * std::nearbyint(phase / twoPi);
}

// The share of a band at frequency f. Each edge fades over a width in proportion to its frequency, the same
// for the bands either side of it, so that neighbours' shares add up to 1 at every frequency.
constexpr double edgeFadeShare = 0.1;

float bandWeight(double f, const BandSettings& band) {
    double w = 1.0;
    if (band.lowHz > 0.0) {
        const double fade = edgeFadeShare * band.lowHz;
        const double from = band.lowHz - 0.5 * fade;
        if (f <= from) {
            return 0.0f;
        }
        if (f < from + fade) {
            w *= 0.5 - 0.5 * std::cos(std::numbers::pi * (f - from) / fade);
        }
    }
    if (band.highHz > 0.0) {
        const double fade = edgeFadeShare * band.highHz;
        const double from = band.highHz - 0.5 * fade;
        if (f >= from + fade) {
            return 0.0f;
        }
        if (f > from) {
            w *= 0.5 + 0.5 * std::cos(std::numbers::pi * (f - from) / fade);
        }
    }
    return static_cast<float>(w);
}

} // namespace

PhaseVocoder::PhaseVocoder(const BandSettings& band, const std::vector<std::vector<float>>& input,
                           const TimeMap& map, const std::vector<double>& onsets,
                           const std::vector<const PhaseVocoder*>& longer, int shortestSize,
                           double sampleRate, double formantFactor, double raised)
    : band_(band), input_(input), map_(map), onsets_(onsets),
      longer_(onsets.empty() ? std::vector<const PhaseVocoder*>{} : longer),
      mutes_(band.fftSize > shortestSize && !onsets.empty()),
      // Beyond the window itself by as much as the shortest window: where that band's frames see the hit it
      // plays every frequency alone and unfiltered, for a band split at a hit would spread it in time. And
      // by a quarter window more after a hit, so that the long window does not take in the hit's loudest
      // decay and spread it into the quiet before the next.
      muteAhead_(0.5 * band.fftSize + shortestSize), muteBehind_(0.75 * band.fftSize + shortestSize),
      channels_(static_cast<int>(input.size())), size_(band.fftSize), hop_(band.fftSize / 4),
      bins_(band.fftSize / 2 + 1), fft_(band.fftSize), formantFactor_(formantFactor), window_(size_),
      weight_(bins_), carry_(bins_, 0.0f), frame_(size_), re_(channels_, std::vector<float>(bins_)),
      im_(channels_, std::vector<float>(bins_)), refRe_(bins_), refIm_(bins_), prevRe_(bins_), prevIm_(bins_),
      power_(bins_), theta_(bins_, 0.0f), prevTheta_(bins_, 0.0f), gains_(bins_, 1.0f), extraRe_(bins_),
      extraIm_(bins_), owner_(bins_, -1), frameIndex_(-(band.fftSize / 2) / (band.fftSize / 4) + 1) {
    for (int n = 0; n < size_; ++n) {
        window_[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / size_));
    }
    firstBin_ = bins_;
    lastBin_ = -1;
    for (const PhaseVocoder* other : longer_) {
        longerWeight_.emplace_back(bins_, 0.0f);
        for (int k = 0; k < bins_; ++k) {
            longerWeight_.back()[k] = bandWeight(k * sampleRate / size_, other->band_);
        }
    }
    for (int k = 0; k < bins_; ++k) {
        weight_[k] = bandWeight(k * sampleRate / size_, band);
        float reach = weight_[k];
        for (const std::vector<float>& other : longerWeight_) {
            reach += other[k];
        }
        if (reach > 0.0f) {
            firstBin_ = std::min(firstBin_, k);
            lastBin_ = std::max(lastBin_, k);
        }
    }
    if (std::abs(std::log(formantFactor)) > 1e-6) {
        envelope_ = std::make_unique<SpectralEnvelope>(size_, sampleRate, envelopeResolutionHz * raised);
    }
    std::int64_t ring = 1;
    while (ring < 2 * size_ + maxRender) {
        ring *= 2;
    }
    ringMask_ = ring - 1;
    ring_.assign(channels_, std::vector<float>(static_cast<std::size_t>(ring), 0.0f));
    peaks_.reserve(bins_);
    rotRe_.reserve(bins_);
    rotIm_.reserve(bins_);
}

bool PhaseVocoder::silentFrame(std::int64_t frame) const {
    if (!mutes_) {
        return false;
    }
    const double centre = map_.toInput(static_cast<double>(frame * hop_));
    const auto next = std::lower_bound(onsets_.begin(), onsets_.end(), centre);
    return (next != onsets_.end() && *next - centre < muteAhead_) ||
           (next != onsets_.begin() && centre - *(next - 1) < muteBehind_);
}

double PhaseVocoder::presence(double t) const {
    if (!mutes_) {
        return 1.0;
    }
    // The frames whose windows cover t, each weighed as the overlap-add weighs it (Hann squared, summing
    // to 1.5 at a quarter-window hop).
    double sum = 0.0;
    const auto last = static_cast<std::int64_t>(std::floor((t + 0.5 * size_) / hop_));
    for (std::int64_t k = last; k * hop_ > t - 0.5 * size_; --k) {
        if (!silentFrame(k)) {
            const double w =
                0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * (t - static_cast<double>(k * hop_)) / size_);
            sum += w * w;
        }
    }
    return sum / 1.5;
}

void PhaseVocoder::render(float* const* out, std::int64_t first, int count) {
    const std::int64_t end = first + count;
    // An output frame is complete only when every window that overlaps it has been added. With a
    // size of 4096 and end at 1024, frames up to index 2 are needed; frame 3 starts at 1024
    // itself.
    while (frameIndex_ * hop_ - size_ / 2 < end) {
        synthesiseFrame();
        ++frameIndex_;
    }
    for (int c = 0; c < channels_; ++c) {
        float* ring = ring_[c].data();
        for (std::int64_t j = first; j < end; ++j) {
            out[c][j - first] += ring[j & ringMask_];
            // The slot must be cleared once read, as a later output frame will be summed into it.
            ring[j & ringMask_] = 0.0f;
        }
    }
    flushed_ = end;
}

void PhaseVocoder::analyse(std::int64_t centre) {
    const auto length = static_cast<std::int64_t>(input_[0].size());
    const int half = size_ / 2;
    std::fill(refRe_.begin(), refRe_.end(), 0.0f);
    std::fill(refIm_.begin(), refIm_.end(), 0.0f);
    std::fill(power_.begin(), power_.end(), 0.0f);
    for (int c = 0; c < channels_; ++c) {
        const float* x = input_[c].data();
        // Rotated by half a window, so that phases are measured from the frame's centre.
        for (int n = 0; n < size_; ++n) {
            const std::int64_t i = centre - half + n;
            frame_[(n + half) & (size_ - 1)] = i >= 0 && i < length ? x[i] * window_[n] : 0.0f;
        }
        fft_.forward(frame_.data(), re_[c].data(), im_[c].data());
        const float* re = re_[c].data();
        const float* im = im_[c].data();
        for (int k = 0; k < bins_; ++k) {
            refRe_[k] += re[k];
            refIm_[k] += im[k];
            // Summed channel by channel, so content in opposite phase in two channels still counts
            // here although it cancels in the reference.
            power_[k] += re[k] * re[k] + im[k] * im[k];
        }
    }
}

void PhaseVocoder::findPeaks() {
    peaks_.clear();
    const int from = std::max(0, firstBin_ - 2);
    const int to = std::min(bins_ - 1, lastBin_ + 2);
    float strongest = 0.0f;
    for (int k = from; k <= to; ++k) {
        strongest = std::max(strongest, power_[k]);
    }
    const float floor = strongest * peakFloor;
    // In silence peaks_ stays empty and owner_ keeps stale entries, so peaks_ must be checked
    // before owner_ is used.
    if (!(strongest > 0.0f)) {
        return;
    }
    for (int k = from; k <= to; ++k) {
        const float p = power_[k];
        if (p <= floor) {
            continue;
        }
        // Strict on one side only, so that two equal bins give one peak: with powers 1, 5, 5, 2
        // the first 5 is taken and the second is not.
        const bool above = k < 1 || p > power_[k - 1];
        const bool notBelow = k + 1 >= bins_ || p >= power_[k + 1];
        if (above && notBelow) {
            peaks_.push_back(k);
        }
    }
    // Each bin belongs to the peak on its side of the lowest bin between two peaks.
    if (peaks_.empty()) {
        return;
    }
    int k = from;
    for (std::size_t i = 0; i < peaks_.size(); ++i) {
        int boundary = to + 1;
        if (i + 1 < peaks_.size()) {
            // Peaks at bins 10 and 14 with powers 9, 4, 1, 3, 8 from one to the other have their
            // lowest bin at 12: the boundary becomes 13, and bin 12 still goes to the first peak.
            boundary = peaks_[i];
            for (int b = peaks_[i] + 1; b < peaks_[i + 1]; ++b) {
                if (power_[b] < power_[boundary]) {
                    boundary = b;
                }
            }
            boundary += 1;
        }
        for (; k < boundary; ++k) {
            owner_[k] = static_cast<int>(i);
        }
    }
}

void PhaseVocoder::synthesiseFrame() {
    const std::int64_t outputCentre = frameIndex_ * hop_;
    const double position = map_.toInput(static_cast<double>(outputCentre));
    const auto centre = static_cast<std::int64_t>(std::llround(position));
    // A hit's frame takes the input's phases as they are; a band that starts afresh elsewhere (at the
    // beginning, or after falling silent) takes the phases the input would have at this output instant,
    // shifted by the offset of the last span of slope 1, which is where every other band's phases stand:
    // bands that meet at a crossover then add up instead of cancelling.
    bool reset = false;
    const bool fresh = !started_;
    const std::vector<double>& starts = map_.rigidStarts();
    while (nextReset_ < starts.size() && starts[nextReset_] <= position) {
        reset = true;
        anchor_ = map_.rigidOffsets()[nextReset_];
        ++nextReset_;
    }
    if (silentFrame(frameIndex_)) {
        // Nothing of this frame is heard; after it the band starts afresh.
        started_ = false;
        return;
    }
    analyse(centre);
    findPeaks();
    const int from = std::max(0, firstBin_ - 2);
    const int to = std::min(bins_ - 1, lastBin_ + 2);
    rotRe_.assign(peaks_.size(), 1.0f);
    rotIm_.assign(peaks_.size(), 0.0f);
    if (reset || peaks_.empty()) {
        std::fill(theta_.begin(), theta_.end(), 0.0f);
    } else {
        // The phase advance of a peak comes from the previous frame when it is near enough for the phase
        // difference to be unambiguous, else from a second spectrum one hop before this one.
        const double step = static_cast<double>(centre) - lastCentre_;
        const bool extra = fresh || step < 1.0 || step > size_ / 2;
        if (extra) {
            const auto length = static_cast<std::int64_t>(input_[0].size());
            const int half = size_ / 2;
            for (int n = 0; n < size_; ++n) {
                const std::int64_t i = centre - hop_ - half + n;
                float v = 0.0f;
                if (i >= 0 && i < length) {
                    for (int c = 0; c < channels_; ++c) {
                        v += input_[c][i];
                    }
                }
                frame_[(n + half) & (size_ - 1)] = v * window_[n];
            }
            fft_.forward(frame_.data(), extraRe_.data(), extraIm_.data());
        }
        const float delta = extra ? static_cast<float>(hop_) : static_cast<float>(step);
        const float binStep = twoPi / static_cast<float>(size_);
        const double lead = static_cast<double>(outputCentre) - anchor_ - static_cast<double>(centre);
        for (std::size_t i = 0; i < peaks_.size(); ++i) {
            const int p = peaks_[i];
            const float now = std::atan2(refIm_[p], refRe_[p]);
            const float back =
                extra ? std::atan2(extraIm_[p], extraRe_[p]) : std::atan2(prevIm_[p], prevRe_[p]);
            const float expected = binStep * static_cast<float>(p);
            const float omega = expected + wrapPhase(now - back - expected * delta) / delta;
            float theta = 0.0f;
            if (fresh) {
                // Only a steady partial, as loud a hop before, is moved onto the common phases: a decaying
                // hit's frequencies are too rough for that, and it stays where it is.
                const float level = refRe_[p] * refRe_[p] + refIm_[p] * refIm_[p];
                const float levelBack = extraRe_[p] * extraRe_[p] + extraIm_[p] * extraIm_[p];
                if (level < steadyLevelRatio * levelBack && levelBack < steadyLevelRatio * level) {
                    theta = static_cast<float>(std::remainder(omega * lead, 2.0 * std::numbers::pi));
                }
            } else {
                const float before = std::atan2(prevIm_[p], prevRe_[p]);
                theta = wrapPhase(before + prevTheta_[p] + omega * static_cast<float>(hop_) - now);
            }
            rotRe_[i] = std::cos(theta);
            rotIm_[i] = std::sin(theta);
            theta_[p] = theta;
        }
        for (int k = from; k <= to; ++k) {
            theta_[k] = theta_[peaks_[owner_[k]]];
        }
    }
    // Bins 0 and N / 2 stay real.
    if (!peaks_.empty() && !reset) {
        theta_[0] = 0.0f;
        theta_[bins_ - 1] = 0.0f;
    }
    if (envelope_) {
        envelope_->shiftGains(power_.data(), formantFactor_, gains_.data());
    }
    // The share of the longer bands' frequencies that they leave to this one here.
    std::fill(carry_.begin(), carry_.end(), 0.0f);
    for (std::size_t b = 0; b < longer_.size(); ++b) {
        const auto left = static_cast<float>(1.0 - longer_[b]->presence(static_cast<double>(outputCentre)));
        const std::vector<float>& share = longerWeight_[b];
        for (int k = 0; k < bins_; ++k) {
            carry_[k] = (carry_[k] + share[k]) * left;
        }
    }
    for (int c = 0; c < channels_; ++c) {
        float* re = re_[c].data();
        float* im = im_[c].data();
        for (int k = 0; k < bins_; ++k) {
            const float g = (weight_[k] + carry_[k]) * gains_[k];
            if (g == 0.0f) {
                re[k] = im[k] = 0.0f;
                continue;
            }
            float cr = 1.0f, ci = 0.0f;
            if (!reset && !peaks_.empty() && k > 0 && k < bins_ - 1) {
                const int o = owner_[k];
                cr = rotRe_[o];
                ci = rotIm_[o];
            }
            const float r = re[k] * cr - im[k] * ci;
            const float i = re[k] * ci + im[k] * cr;
            re[k] = r * g;
            im[k] = i * g;
        }
    }
    addToOutput(outputCentre);
    std::swap(prevRe_, refRe_);
    std::swap(prevIm_, refIm_);
    std::swap(prevTheta_, theta_);
    lastCentre_ = static_cast<double>(centre);
    // Until its window and the one a hop before lie wholly within the input, a frame measures phases and
    // frequencies too roughly to build on.
    started_ = !peaks_.empty() && centre - hop_ - size_ / 2 >= 0;
}

void PhaseVocoder::addToOutput(std::int64_t centre) {
    const int half = size_ / 2;
    // Hann windows at a quarter-window hop overlap to 1.5; the inverse transform scales by the size.
    const float scale = 1.0f / (1.5f * static_cast<float>(size_));
    for (int c = 0; c < channels_; ++c) {
        fft_.inverse(re_[c].data(), im_[c].data(), frame_.data());
        float* ring = ring_[c].data();
        for (int n = 0; n < size_; ++n) {
            const std::int64_t j = centre - half + n;
            // Frames before flushed_ have been handed out or lie before the start; adding them
            // would spoil the slots of later output.
            if (j >= flushed_) {
                // The second windowing, after the one in analyse(), fades out the frame's edges
                // where the changed phases no longer meet.
                ring[j & ringMask_] += frame_[(n + half) & (size_ - 1)] * window_[n] * scale;
            }
        }
    }
}

} // namespace kuvaro::own
