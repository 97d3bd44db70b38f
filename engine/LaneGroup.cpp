// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/LaneGroup.h"
#include "engine/GainGlide.h"

namespace kuvaro {

namespace {

// What a parked lane reads: zeros, with room for the four taps around frame 0.
constexpr std::int16_t kSilence[4] = {};

// In two's complement -1 has all 32 bits set, which the kernels reinterpret as a true vector mask.
std::int32_t allBits(bool set) {
    return set ? -1 : 0;
}

} // namespace

void LaneGroup::setUpLane(int l, Voice& v, std::int32_t frames, float rateFactor, std::uint32_t startSeed) {
    const LoadedSample& sample = *v.sample;
    const std::int32_t length = sample.header.length;
    const KernelChoice choice = choiceOf(v.kernel);
    voice[l] = &v;
    reverse[l] = choice.reverse;
    direct[l] = !choice.resampled;
    bounds[l] = boundsOf(v);
    position[l] = v.position;
    step[l] = direct[l] ? 0.0 : (reverse[l] ? -bounds[l].step : bounds[l].step);
    indexStep[l] = reverse[l] ? -1 : 1;
    // The resampled kernel clamps to this because narrowing the position to float can round up: at
    // length 100, 99.99999999 becomes 100 and is held at 99.
    lastIndex[l] = length - 1;
    channel0[l] = sample.data;
    // The second channel starts length + 3 values after the first: at data + 103 for length 100.
    channel1[l] = sample.data + static_cast<std::ptrdiff_t>(length) + 3;
    gain[l] = v.gain;
    target[l] = glideTarget(v.targetGain);
    glide = glideRate(rateFactor);

    if (v.filterOn) {
        const VoiceFilter& filter = v.filter;
        feedback[l] = filter.feedback;
        k[l] = filter.k;
        p[l] = filter.p;
        noiseDepth[l] = filter.noiseDepth;
        seed[l] = startSeed;
        const int mode = filter.mode();
        // Mode 5 sets the slope mask and type 2, as 5 / 2 is 2; modes 6 and 7 match no type and
        // fall through to notch.
        slopeMask[l] = allBits((mode & 1) != 0);
        for (int type = 0; type < 3; ++type) {
            typeMask[type][l] = allBits(mode / 2 == type);
        }
        for (int ch = 0; ch < 2; ++ch) {
            for (int s = 0; s < 4; ++s) {
                stage[ch][s][l] = filter.state[ch].stage[s];
            }
            prevInput[ch][l] = filter.state[ch].prevInput;
        }
    }

    ended[l] = false;
    rendered[l] = 0;
    framesLeft[l] = frames;
    live[l] = frames > 0;
    if (live[l]) {
        planNextChunk(l);
        // Ending an empty first chunk here may leave a one-shot voice ended before any window
        // runs.
        if (chunkLeft[l] == 0) {
            endChunk(l);
        }
    }
}

void LaneGroup::planNextChunk(int l) {
    const ChunkPlan next = reverse[l] ? planChunk<true>(position[l], framesLeft[l], bounds[l])
                                      : planChunk<false>(position[l], framesLeft[l], bounds[l]);
    chunk[l] = next;
    chunkLeft[l] = next.frames;
    // From here framesLeft excludes the planned chunk: 100 left and a chunk of 30 leave 70.
    framesLeft[l] -= next.frames;
    index[l] = static_cast<std::int32_t>(position[l]);
}

// Vector loads take in parked lanes too, so every input needs a harmless value. rendered stays,
// since the spread functions still need the frames made before parking.
void LaneGroup::parkLane(int l) {
    voice[l] = nullptr;
    position[l] = 0.0;
    step[l] = 0.0;
    index[l] = 0;
    indexStep[l] = 0;
    lastIndex[l] = 0;
    channel0[l] = kSilence + 1;
    channel1[l] = kSilence + 1;
    gain[l] = 0.0f;
    target[l] = 0.0f;
    feedback[l] = 0.0f;
    k[l] = 0.0f;
    p[l] = 0.0f;
    noiseDepth[l] = 0.0f;
    seed[l] = 0;
    slopeMask[l] = 0;
    for (int type = 0; type < 3; ++type) {
        typeMask[type][l] = 0;
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int s = 0; s < 4; ++s) {
            stage[ch][s][l] = 0.0f;
        }
        prevInput[ch][l] = 0.0f;
    }
    live[l] = false;
    chunkLeft[l] = 0;
    framesLeft[l] = 0;
}

void LaneGroup::endChunk(int l) {
    do {
        double& pos = position[l];
        if (direct[l]) {
            // Exactly one frame per output frame, added once per chunk as the one-voice kernels do.
            pos = reverse[l] ? pos - chunk[l].frames : pos + chunk[l].frames;
        }
        // finishChunk needs the position after the chunk; resampled lanes arrive with it already
        // advanced by the kernel.
        const bool pastEnd = reverse[l] ? finishChunk<true>(pos, chunk[l], bounds[l])
                                        : finishChunk<false>(pos, chunk[l], bounds[l]);
        // Tested before framesLeft, so a one-shot voice that finishes on the call's last frame is
        // still marked ended.
        if (pastEnd && voice[l]->oneShot) {
            ended[l] = true;
            live[l] = false;
            return;
        }
        if (framesLeft[l] == 0) {
            live[l] = false;
            return;
        }
        planNextChunk(l);
    } while (chunkLeft[l] == 0);
}

// Must run before parkLane, which clears the voice pointer and the state copied here. Unfiltered
// groups have filterChannels 0 and leave the voice's filter untouched.
void LaneGroup::storeLane(int l) const {
    Voice& v = *voice[l];
    v.gain = gain[l];
    v.position = position[l];
    for (int ch = 0; ch < filterChannels; ++ch) {
        for (int s = 0; s < 4; ++s) {
            v.filter.state[ch].stage[s] = stage[ch][s][l];
        }
        v.filter.state[ch].prevInput = prevInput[ch][l];
    }
    if (ended[l]) {
        v.state = VoiceState::Idle;
        v.held = 0;
        v.sample = nullptr;
    }
}

} // namespace kuvaro
