// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/dsp/Effects.h"

#include <array>
#include <cmath>
#include <vector>

namespace kuvaro::demo {
namespace {

// Adds echoes and room sound to a buffer in place, and offers a saturation curve for single
// values. Comb and Allpass are circular delay lines that read the oldest entry before overwriting
// it, so their length is their delay. roomReverb runs eight combs side by side, sums them and
// passes the sum through four allpasses in series. The delay lines start silent on each call, so
// no tail carries over from one buffer to the next.
class Comb {
public:
    explicit Comb(std::size_t length) : line_(length, 0.0) {}
    double process(double input, double feedback, double damping) {
        const double out = line_[index_];
        lowPassed_ = out * (1.0 - damping) + lowPassed_ * damping;
        line_[index_] = input + lowPassed_ * feedback;
        index_ = (index_ + 1) % line_.size();
        return out;
    }

private:
    std::vector<double> line_;
    std::size_t index_ = 0;
    double lowPassed_ = 0.0;
};

// Smears each echo into several: an impulse comes out as -1 at once, 1 after one delay, then 0.5,
// 0.25 and so on.
class Allpass {
public:
    explicit Allpass(std::size_t length) : line_(length, 0.0) {}
    double process(double input) {
        const double delayed = line_[index_];
        line_[index_] = input + delayed * 0.5;
        index_ = (index_ + 1) % line_.size();
        return delayed - input;
    }

private:
    std::vector<double> line_;
    std::size_t index_ = 0;
};

// Delay lengths in frames at 44.1 kHz, mutually prime-ish so the echoes do not pile up into a pitch.
constexpr std::array<int, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpassLengths = {556, 441, 341, 225};
// Extra delay for the right channel, so the two tails differ and the room sounds wide.
constexpr int kStereoSpread = 23;

} // namespace

void pingPongDelay(AudioBuffer& buffer, double delay, double feedback, double wet) {
    const std::size_t length = framesFor(delay, buffer.rate());
    if (length == 0) {
        return;
    }
    std::vector<double> lineLeft(length, 0.0), lineRight(length, 0.0);
    double* left = buffer.channel(0);
    double* right = buffer.channel(1);
    std::size_t index = 0;
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        // Both echoes are read before either line is written, as each line is fed from the other.
        // An impulse returns on the left after one delay at full echo level, on the right after
        // two times feedback, then on the left after three times feedback squared.
        const double echoLeft = lineLeft[index], echoRight = lineRight[index];
        // The dry mono sum enters on the left; each echo crosses to the other side.
        lineLeft[index] = 0.5 * (left[i] + right[i]) + echoRight * feedback;
        lineRight[index] = echoLeft * feedback;
        left[i] += wet * echoLeft;
        right[i] += wet * echoRight;
        index = (index + 1) % length;
    }
}

void roomReverb(AudioBuffer& buffer, double size, double damping, double wet) {
    const double scale = buffer.rate() / 44100.0;
    // Size 0 gives 0.7 and size 1 gives 0.98; staying below 1 is what makes the tail die away.
    const double feedback = 0.7 + 0.28 * size;
    for (int c = 0; c < 2; ++c) {
        std::vector<Comb> combs;
        std::vector<Allpass> allpasses;
        for (const int n : kCombLengths) {
            // Scaling keeps the delay times equal at other rates: 1116 frames become 1214 at 48
            // kHz, and the right channel starts from 1139.
            combs.emplace_back(static_cast<std::size_t>((n + c * kStereoSpread) * scale));
        }
        for (const int n : kAllpassLengths) {
            allpasses.emplace_back(static_cast<std::size_t>((n + c * kStereoSpread) * scale));
        }
        double* samples = buffer.channel(c);
        for (std::size_t i = 0; i < buffer.frames(); ++i) {
            // Turned down before the combs, whose eight outputs add up and build through feedback.
            const double input = samples[i] * 0.015;
            double out = 0.0;
            for (Comb& comb : combs) {
                out += comb.process(input, feedback, damping);
            }
            for (Allpass& allpass : allpasses) {
                out = allpass.process(out);
            }
            samples[i] += wet * out;
        }
    }
}

double saturate(double x, double drive) {
    // Output stays within 1 / drive, so a drive of 2 limits it to 0.5 either way. Zero or negative
    // drive passes the input through, avoiding a division by 0.
    return drive > 0.0 ? std::tanh(x * drive) / drive : x;
}

} // namespace kuvaro::demo
