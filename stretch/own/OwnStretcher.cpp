// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/OwnStretcher.h"

#include "stretch/own/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kuvaro::own {
namespace {

// Window lengths at 44.1 and 48 kHz, doubled at each doubling of the rate beyond. Partials of bass notes and
// low chords lie 15..40 Hz apart, which only long windows separate; hits want short ones. Both modes take
// the bass through the longest window; the faster one then a long window up to 3 kHz and a short one for the
// top, the finer one two middle ones and a short one for the top. Near onsets the longer windows fall silent
// and the shorter ones play their frequencies.
constexpr BandSettings fasterBands[] = {
    {16384, 0.0, 450.0},
    {8192, 450.0, 3000.0},
    {1024, 3000.0, 0.0},
};
constexpr BandSettings finerBands[] = {
    {16384, 0.0, 450.0},
    {4096, 450.0, 1500.0},
    {2048, 1500.0, 4000.0},
    {1024, 4000.0, 0.0},
};

int rateScale(double sampleRate) {
    int scale = 1;
    while (sampleRate > 66000.0 * scale) {
        scale *= 2;
    }
    return scale;
}

bool same(double a, double b) {
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

OwnStretcher::OwnStretcher(const StretchSettings& settings, int channels, int length)
    : settings_(settings), channels_(channels), length_(length),
      input_(channels, std::vector<float>(static_cast<std::size_t>(length), 0.0f)), pointers_(channels) {}

void OwnStretcher::take(int c, int position, const float* frames, int count) {
    float* to = input_[c].data() + position;
    for (int i = 0; i < count; ++i) {
        const float v = frames[i];
        // Anything that is not a number, or beyond any level audio has, counts as silence or full scale.
        to[i] = std::isnan(v) ? 0.0f : std::clamp(v, -4.0f, 4.0f);
    }
}

void OwnStretcher::prepare() {
    const double pitch = settings_.pitchRatio;
    const bool formants = std::abs(std::log(settings_.formantRatio)) > 1e-6;
    stretchRatio_ = settings_.timeRatio * pitch;
    copy_ = same(settings_.timeRatio, 1.0) && same(pitch, 1.0) && !formants;
    stretch_ = !same(stretchRatio_, 1.0) || formants;
    resampleAfter_ = pitch < 1.0 && !same(pitch, 1.0);
    if (copy_) {
        return;
    }
    double stretchedLength = length_;
    if (!same(pitch, 1.0)) {
        resampler_ = std::make_unique<Resampler>(pitch);
        weights_.assign(2 * resampler_->reach(), 0.0f);
        if (!resampleAfter_) {
            // Raised in pitch before the stretch: frame i of the new input is the recording at i x pitch.
            stretchedLength = length_ / pitch;
            const auto frames = static_cast<std::int64_t>(std::ceil((length_ + resampler_->reach()) / pitch));
            std::vector<std::vector<float>> raised(channels_, std::vector<float>(frames));
            for (std::int64_t i = 0; i < frames; ++i) {
                const Resampler::Taps taps =
                    resampler_->taps(0, length_, static_cast<double>(i) * pitch, weights_.data());
                for (int c = 0; c < channels_; ++c) {
                    raised[c][i] = Resampler::apply(input_[c].data(), 0, taps, weights_.data());
                }
            }
            input_ = std::move(raised);
        }
    }
    pending_.assign(channels_, {});
    if (!stretch_) {
        return;
    }
    const int scale = rateScale(settings_.sampleRate);
    std::vector<BandSettings> bands;
    for (BandSettings band : settings_.finer ? std::span<const BandSettings>(finerBands)
                                             : std::span<const BandSettings>(fasterBands)) {
        band.fftSize *= scale;
        bands.push_back(band);
    }
    // A hit keeps its shape when every frame that sees it is laid out unstretched: from half the shortest
    // window and one hop before the onset to half a window after it.
    int shortest = bands.front().fftSize;
    for (const BandSettings& band : bands) {
        shortest = std::min(shortest, band.fftSize);
    }
    onsets_ = findOnsets(input_, settings_.sampleRate);
    map_ =
        std::make_unique<TimeMap>(stretchRatio_, stretchedLength, onsets_, shortest * 0.75, shortest * 0.5);
    // Longest window first: each band takes over the frequencies of those before it where they fall silent.
    // Raised before the stretch, the input's spectral outline is `pitch` times wider and its partials as much
    // further apart: the outline is estimated at the geometric middle of the two widths, which keeps a high
    // voice's outline over its sparse partials without blurring a low voice's formants.
    std::vector<const PhaseVocoder*> longer;
    for (const BandSettings& band : bands) {
        bands_.push_back(std::make_unique<PhaseVocoder>(band, input_, *map_, onsets_, longer, shortest,
                                                        settings_.sampleRate, settings_.formantRatio,
                                                        resampleAfter_ ? 1.0 : std::sqrt(pitch)));
        longer.push_back(bands_.back().get());
    }
}

void OwnStretcher::renderStretched(float* const* out, std::int64_t first, int count) {
    for (int c = 0; c < channels_; ++c) {
        std::fill(out[c], out[c] + count, 0.0f);
    }
    if (!stretch_) {
        // Resampling alone: the (raised) recording itself, silence past its end.
        for (int c = 0; c < channels_; ++c) {
            const auto size = static_cast<std::int64_t>(input_[c].size());
            for (int j = 0; j < count; ++j) {
                const std::int64_t i = first + j;
                out[c][j] = i < size ? input_[c][i] : 0.0f;
            }
        }
        return;
    }
    for (const auto& band : bands_) {
        band->render(out, first, count);
    }
}

// Lowered in pitch after the stretch: output frame j is the stretched signal at j x pitch.
void OwnStretcher::renderResampled(float* const* out, int count) {
    const double step = settings_.pitchRatio;
    const int reach = resampler_->reach();
    const double lastPosition = static_cast<double>(produced_ + count - 1) * step;
    const auto needed = static_cast<std::int64_t>(std::floor(lastPosition)) + reach + 1;
    const auto keepFrom =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(produced_ * step)) - reach);
    // Drop what no output frame reaches any more, then stretch up to what this call's last frame needs.
    if (keepFrom > pendingStart_) {
        const auto drop =
            std::min<std::int64_t>(keepFrom - pendingStart_, static_cast<std::int64_t>(pending_[0].size()));
        for (auto& channel : pending_) {
            channel.erase(channel.begin(), channel.begin() + drop);
        }
        pendingStart_ += drop;
    }
    std::int64_t pendingEnd = pendingStart_ + static_cast<std::int64_t>(pending_[0].size());
    while (pendingEnd < needed) {
        const int piece = static_cast<int>(std::min<std::int64_t>(8192, needed - pendingEnd));
        for (int c = 0; c < channels_; ++c) {
            pending_[c].resize(pending_[c].size() + piece);
            pointers_[c] = pending_[c].data() + (pendingEnd - pendingStart_);
        }
        renderStretched(pointers_.data(), pendingEnd, piece);
        pendingEnd += piece;
    }
    for (int j = 0; j < count; ++j) {
        const Resampler::Taps taps = resampler_->taps(
            pendingStart_, pendingEnd, static_cast<double>(produced_ + j) * step, weights_.data());
        for (int c = 0; c < channels_; ++c) {
            out[c][j] = Resampler::apply(pending_[c].data(), pendingStart_, taps, weights_.data());
        }
    }
}

void OwnStretcher::render(float* const* out, int count) {
    if (copy_) {
        for (int c = 0; c < channels_; ++c) {
            for (int j = 0; j < count; ++j) {
                const std::int64_t i = produced_ + j;
                out[c][j] = i < length_ ? input_[c][i] : 0.0f;
            }
        }
    } else if (resampleAfter_) {
        renderResampled(out, count);
    } else {
        renderStretched(out, produced_, count);
    }
    produced_ += count;
}

} // namespace kuvaro::own
