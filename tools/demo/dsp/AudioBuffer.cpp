// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/dsp/AudioBuffer.h"

#include "tools/demo/dsp/Oscillator.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::demo {

// Holds the sample arithmetic behind the demo sounds. Notes are added in through add, which drops
// frames outside the buffer, and addPanned and mix both rely on that check. Finishing steps then
// work in place on both channels: wrapToLength changes the length, while the others keep it. Left
// and right always have equal length, which lets the loops use one index for both.
std::size_t framesFor(double seconds, double rate) {
    return static_cast<std::size_t>(std::llround(std::max(seconds, 0.0) * rate));
}

void AudioBuffer::add(std::ptrdiff_t frame, double left, double right) {
    // The sign is tested first, because a negative frame cast to an unsigned type would become a
    // huge index.
    if (frame < 0 || static_cast<std::size_t>(frame) >= left_.size()) {
        return;
    }
    left_[static_cast<std::size_t>(frame)] += left;
    right_[static_cast<std::size_t>(frame)] += right;
}

void AudioBuffer::addPanned(std::ptrdiff_t frame, double value, double pan) {
    // Notes mostly keep their place, so the gains are worked out only when the pan moves.
    if (pan != lastPan_) {
        // Maps -1..1 to an angle of 0 to a quarter turn. Centre gives 45 degrees and gains of 1
        // and 1; hard left gives about 1.414 and 0.
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
        // Scaled so that a centred value lands at its full level in both channels.
        leftGain_ = std::cos(angle) * std::sqrt(2.0);
        rightGain_ = std::sin(angle) * std::sqrt(2.0);
        lastPan_ = pan;
    }
    add(frame, value * leftGain_, value * rightGain_);
}

void AudioBuffer::mix(const AudioBuffer& other, double gain, std::ptrdiff_t offset) {
    for (std::size_t i = 0; i < other.frames(); ++i) {
        add(static_cast<std::ptrdiff_t>(i) + offset, other.left_[i] * gain, other.right_[i] * gain);
    }
}

void AudioBuffer::wrapToLength(std::size_t length) {
    if (length == 0) {
        return;
    }
    // Sources lie at or past length and targets before it, so nothing is folded twice. With a
    // length of 100, frame 250 lands on frame 50.
    for (std::size_t i = length; i < left_.size(); ++i) {
        left_[i % length] += left_[i];
        right_[i % length] += right_[i];
    }
    // A buffer shorter than length is padded with silence instead.
    left_.resize(length);
    right_.resize(length);
}

void AudioBuffer::processLooped(const std::function<void(AudioBuffer&)>& effect) {
    const std::size_t length = frames();
    // The effect must work in place and keep both passes, since the copy below reads the second
    // one.
    AudioBuffer passes(2 * length, rate_);
    for (int p = 0; p < 2; ++p) {
        passes.mix(*this, 1.0, static_cast<std::ptrdiff_t>(p * length));
    }
    effect(passes);
    std::copy_n(passes.left_.begin() + static_cast<std::ptrdiff_t>(length), length, left_.begin());
    std::copy_n(passes.right_.begin() + static_cast<std::ptrdiff_t>(length), length, right_.begin());
}

void AudioBuffer::removeMean() {
    for (std::vector<double>* channel : {&left_, &right_}) {
        double sum = 0.0;
        for (const double v : *channel) {
            sum += v;
        }
        // Each channel loses its own mean; an empty one would otherwise divide 0 by 0.
        const double mean = channel->empty() ? 0.0 : sum / static_cast<double>(channel->size());
        for (double& v : *channel) {
            v -= mean;
        }
    }
}

double AudioBuffer::peak() const {
    double peak = 0.0;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        // One peak for both channels, so normalise applies a single gain and keeps the stereo
        // balance.
        peak = std::max({peak, std::fabs(left_[i]), std::fabs(right_[i])});
    }
    return peak;
}

void AudioBuffer::scale(double gain) {
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] *= gain;
        right_[i] *= gain;
    }
}

void AudioBuffer::normalise(double targetPeak) {
    const double current = peak();
    if (current > 0.0) {
        // A peak of 0.25 with a target of 0.9 gives a gain of 3.6.
        scale(targetPeak / current);
    }
}

void AudioBuffer::fadeEdges(double inSeconds, double outSeconds) {
    const std::size_t n = frames();
    // Limited to the buffer, so in a short phrase the two fades may overlap and their gains
    // multiply.
    const std::size_t in = std::min(framesFor(inSeconds, rate_), n);
    const std::size_t out = std::min(framesFor(outSeconds, rate_), n);
    for (std::size_t i = 0; i < in; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(in);
        left_[i] *= g;
        right_[i] *= g;
    }
    // Runs inwards from the last frame, which gets a gain of exactly 0. A zero-length fade skips
    // the loop and its division.
    for (std::size_t i = 0; i < out; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(out);
        left_[n - 1 - i] *= g;
        right_[n - 1 - i] *= g;
    }
}

} // namespace kuvaro::demo
