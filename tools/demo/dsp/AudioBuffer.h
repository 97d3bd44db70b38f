// SPDX-License-Identifier: GPL-2.0-or-later
// A stereo buffer of doubles that instruments add their notes into, and the finishing steps that turn it into
// a clean loop or phrase: wrapping tails around the loop point, DC removal and peak normalisation.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace kuvaro::demo {

class AudioBuffer {
public:
    AudioBuffer(std::size_t frames, double rate) : left_(frames, 0.0), right_(frames, 0.0), rate_(rate) {}

    std::size_t frames() const { return left_.size(); }
    double rate() const { return rate_; }
    double* channel(int c) { return c == 0 ? left_.data() : right_.data(); }
    const double* channel(int c) const { return c == 0 ? left_.data() : right_.data(); }

    // Adds a value at a frame with an equal-power pan (-1 left .. +1 right); frames outside are dropped.
    void addPanned(std::ptrdiff_t frame, double value, double pan);
    void add(std::ptrdiff_t frame, double left, double right);

    // Adds another buffer, scaled, from a frame offset.
    void mix(const AudioBuffer& other, double gain, std::ptrdiff_t offset = 0);

    // Folds everything past `length` back onto the start, as if the loop had been playing before: a note that
    // rings over the loop point continues seamlessly into the next pass.
    void wrapToLength(std::size_t length);

    // Runs a stateful effect over two passes of the loop and keeps the second, so the effect's tail from the
    // first pass rings into the start and the seam stays clean (tails are shorter than a loop).
    void processLooped(const std::function<void(AudioBuffer&)>& effect);

    void removeMean();
    double peak() const;
    void scale(double gain);
    // Scales to the given peak (linear); silence stays silence.
    void normalise(double targetPeak);
    // Linear fades at the very start and end, for phrases that are not loops.
    void fadeEdges(double inSeconds, double outSeconds);

private:
    std::vector<double> left_, right_;
    double rate_;
    // No pan yet: the first note works its gains out.
    double lastPan_ = std::numeric_limits<double>::quiet_NaN(), leftGain_ = 0.0, rightGain_ = 0.0;
};

// Seconds to frames, rounded.
std::size_t framesFor(double seconds, double rate);

} // namespace kuvaro::demo
