// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "stretch/QualityMeasures.h"
#include "stretch/StretchDriver.h"
#include "stretch/own/OnsetDetector.h"

#include <cmath>
#include <vector>

// One conversion of the quality table's material by an engine, fed as the loaded-sample conversion feeds a
// loop, and its score.
namespace kuvaro::test {

inline double semitoneRatio(double semitones) {
    return std::pow(2.0, semitones / 12.0);
}

inline StretchRequest loopRequest(double timeRatio, double semitones, int mode, double rate) {
    StretchRequest request{timeRatio, semitoneRatio(semitones), 1.0, mode, static_cast<float>(rate)};
    request.loop = true;
    return request;
}

// A stereo pair: the material on the left, the same at 0.7 on the right, so that a channel that drifts from
// the other shows.
inline Channels stereo(const std::vector<float>& left) {
    Channels out{left, left};
    for (float& v : out[1]) {
        v *= 0.7f;
    }
    return out;
}

// The steady material, `seconds` long, converted; the worse of the two channels' scores.
inline PartialScore convertSteady(const StretchEngine& engine, const Steady& material, double seconds,
                                  double timeRatio, double semitones, int mode, double rate = 44100.0) {
    const auto frames = static_cast<int>(std::lround(seconds * rate));
    const StretchResult result = driveStretch(engine, stereo(render(material.partials, frames, rate)),
                                              loopRequest(timeRatio, semitones, mode, rate));
    PartialScore worst{0.0, -200.0};
    for (const auto& channel : result.output) {
        const PartialScore s = scorePartials(channel, rate, material.partials, semitoneRatio(semitones));
        worst.worstCents = std::max(worst.worstCents, s.worstCents);
        worst.offDb = std::max(worst.offDb, s.offDb);
    }
    return worst;
}

// Hits of a grid of `seconds`, converted at a time ratio; scored against the grid rendered at that tempo.
inline HitScore convertHits(const StretchEngine& engine, const std::vector<Hit>& grid, double seconds,
                            double timeRatio, int mode, double rate = 44100.0) {
    const StretchResult result = driveStretch(engine, stereo(renderHits(grid, seconds, rate)),
                                              loopRequest(timeRatio, 0.0, mode, rate));
    return scoreHits(result.output[0], renderHits(grid, seconds, rate, timeRatio), grid, timeRatio, rate);
}

// A tone at 0.41 of the rate (18 kHz at 44.1 kHz) raised `semitones`, beyond the Nyquist frequency.
inline double convertAlias(const StretchEngine& engine, double rate, double semitones, double timeRatio,
                           int mode) {
    const std::vector<float> high = tone(0.41 * rate, static_cast<int>(rate * 0.5), rate, 0.5);
    const StretchResult result =
        driveStretch(engine, Channels{high}, loopRequest(timeRatio, semitones, mode, rate));
    return aliasDb(result.output[0], high);
}

// The voice of SignalMeasures.h sung at f0 and shifted with its formants kept: how far the envelope at the
// new harmonics strays from the voice's (natural log units; 0 is a perfect keep).
inline double convertFormants(const StretchEngine& engine, double semitones, int mode, double rate = 44100.0,
                              double f0 = 140.0) {
    const std::vector<float> voice = vowel(f0, static_cast<int>(rate * 1.5), rate);
    StretchRequest request{1.0, semitoneRatio(semitones), 1.0 / semitoneRatio(semitones), mode,
                           static_cast<float>(rate)};
    const StretchResult result = driveStretch(engine, Channels{voice}, request);
    return envelopeDeviation(result.output[0], rate, f0 * request.pitchRatio);
}

// The input our engine's onset detector sees for a loop: the recording with its tail before it and its head
// after it; the onsets it reports, as frames of the recording (those in the context included, shifted).
inline std::vector<double> ownOnsetsOfLoop(const std::vector<float>& recording, double rate) {
    const LoopFeed feed = loopFeedFor(static_cast<std::int64_t>(recording.size()), rate);
    std::vector<std::vector<float>> fed(1, std::vector<float>(static_cast<std::size_t>(feed.fedLength())));
    for (std::int64_t i = 0; i < feed.fedLength(); ++i) {
        fed[0][static_cast<std::size_t>(i)] = recording[static_cast<std::size_t>(feed.sourceFrame(i))];
    }
    std::vector<double> onsets = own::findOnsets(fed, rate);
    for (double& o : onsets) {
        o -= static_cast<double>(feed.context);
    }
    return onsets;
}

// The steady material started `offset` of the way into itself.
inline std::vector<float> rotated(const std::vector<float>& x, double offset) {
    const auto by = static_cast<std::ptrdiff_t>(offset * static_cast<double>(x.size()));
    std::vector<float> out(x.begin() + by, x.end());
    out.insert(out.end(), x.begin(), x.begin() + by);
    return out;
}

struct HitFinding {
    int missed = 0; // hits without an onset within 5 ms
    int extra = 0;  // onsets more than 5 ms from every hit
};

inline HitFinding ownFindsHits(const std::vector<Hit>& grid, double seconds, double rate) {
    const std::vector<double> onsets = ownOnsetsOfLoop(renderHits(grid, seconds, rate), rate);
    HitFinding finding;
    const double near = 0.005 * rate;
    for (const Hit& hit : grid) {
        const double at = hit.time * rate;
        finding.missed +=
            std::none_of(onsets.begin(), onsets.end(), [&](double o) { return std::abs(o - at) <= near; });
    }
    const double length = seconds * rate;
    for (const double o : onsets) {
        // onsets in the context repeat hits of the loop's other end
        const double inLoop = o < 0.0 ? o + length : (o >= length ? o - length : o);
        finding.extra += std::none_of(grid.begin(), grid.end(),
                                      [&](const Hit& h) { return std::abs(inLoop - h.time * rate) <= near; });
    }
    return finding;
}

} // namespace kuvaro::test
