// SPDX-License-Identifier: GPL-2.0-or-later
// One band of the stretch: short-time spectra taken along the time map and laid out at a fixed hop, the
// phase of each spectral peak advanced by its own frequency and the bins around it locked to it (all channels
// with the same rotation, so the stereo image holds), phases taken over from the input where a hit begins,
// and the spectral envelope moved back by the formant factor when asked. A band with a longer window than
// the shortest falls silent wherever its window would reach an onset (it would smear the hit, and sound it
// before it comes); the next shorter band takes over its frequencies there.
// Threads: CT, one vocoder a conversion, on the conversion's thread.
#pragma once

#include "stretch/own/RealFft.h"
#include "stretch/own/SpectralEnvelope.h"
#include "stretch/own/TimeMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kuvaro::own {

struct BandSettings {
    int fftSize;
    double lowHz, highHz; // the band, each edge a crossfade to the neighbour (0: open edge)
};

class PhaseVocoder {
public:
    // input: the channels, all of one length; map: input to output positions; onsets: input positions,
    // ascending; longer: the bands with longer windows, longest first, whose frequencies this band takes
    // over where they fall silent; shortestSize: the shortest band's window, which never falls silent.
    // formantFactor 1 leaves the envelope alone; raised: the factor by which the input's frequencies stand
    // above the recording's (its outline is as much wider). The input, map, onsets and longer bands must
    // outlive the band.
    PhaseVocoder(const BandSettings& band, const std::vector<std::vector<float>>& input, const TimeMap& map,
                 const std::vector<double>& onsets, const std::vector<const PhaseVocoder*>& longer,
                 int shortestSize, double sampleRate, double formantFactor, double raised);

    // Adds the band's output frames first .. first + count - 1 to out[c]; calls follow on from each other.
    void render(float* const* out, std::int64_t first, int count);

    // How much of its share the band plays around output instant t: 1 far from onsets, 0 near them.
    double presence(double t) const;

private:
    bool silentFrame(std::int64_t frame) const; // the frame's window comes near an onset
    void synthesiseFrame();
    void analyse(std::int64_t centre);     // all channels' spectra into re_ / im_, and the reference
    void findPeaks();                      // peaks_ and owner_ from power_
    void addToOutput(std::int64_t centre); // inverse transforms, windows and overlap-adds every channel

    BandSettings band_;
    const std::vector<std::vector<float>>& input_;
    const TimeMap& map_;
    const std::vector<double>& onsets_;
    std::vector<const PhaseVocoder*> longer_;
    std::vector<std::vector<float>> longerWeight_; // each longer band's share of this band's bins
    bool mutes_;
    // An onset this many input frames ahead of the window's centre, or behind it, silences the frame.
    double muteAhead_, muteBehind_;
    int channels_;
    int size_, hop_, bins_;
    int firstBin_, lastBin_; // bins with any weight in this band
    RealFft fft_;
    std::unique_ptr<SpectralEnvelope> envelope_;
    double formantFactor_;
    std::vector<float> window_, weight_, carry_, frame_;
    std::vector<std::vector<float>> re_, im_;
    std::vector<float> refRe_, refIm_, prevRe_, prevIm_, power_, theta_, prevTheta_, gains_;
    std::vector<float> extraRe_, extraIm_;
    std::vector<int> peaks_, owner_;
    std::vector<float> rotRe_, rotIm_;
    std::size_t nextReset_ = 0; // first of the map's rigid starts not yet passed
    std::int64_t frameIndex_;   // synthesis frame k is centred on output frame k * hop
    double lastCentre_ = 0.0;   // input position of the previous frame
    double anchor_ = 0.0;       // output minus input position of the last span of slope 1 passed
    bool started_ = false;
    // Overlap-add ring: output frames from flushed_ on, ring_ frames long, one per channel.
    std::vector<std::vector<float>> ring_;
    std::int64_t flushed_ = 0;
    std::int64_t ringMask_;
};

} // namespace kuvaro::own
