// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/VoiceLanes.h"

namespace kuvaro {

namespace {

// Below this many voices, in a call or left over in a kind, the lanes' set-up and hand-over cost more than
// they save.
constexpr int kFewestForLanes = 3;

// Unfiltered voices that read frame by frame: their own kernel, whose loop the compiler vectorises over
// frames, costs less than a lane. It runs window by window at its place in voice order; a kernel call
// split in two renders the same frames as one call.
bool rendersAlone(const KernelChoice& choice) {
    return !choice.filtered && !choice.resampled;
}

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The frames a voice renders in a call of `frames` frames: all of them, unless it is one-shot and reaches
// its end first. Steps the position through the same chunks as the kernels, without rendering; a chunk
// with no boundary near holds every frame left, so the voice renders the whole call.
template <bool Reverse> std::int32_t plannedFrames(const Voice& voice, bool resampled, std::int32_t frames) {
    const VoiceBounds bounds = boundsOf(voice);
    double pos = voice.position;
    std::int32_t n = frames;
    while (n > 0) {
        const ChunkPlan chunk = planChunk<Reverse>(pos, n, bounds);
        if (!chunk.nearBoundary) {
            return frames;
        }
        if (resampled) {
            for (std::int32_t j = 0; j < chunk.frames; ++j) {
                if constexpr (Reverse) {
                    pos -= bounds.step;
                } else {
                    pos += bounds.step;
                }
            }
        } else {
            pos = Reverse ? pos - chunk.frames : pos + chunk.frames;
        }
        n -= chunk.frames;
        if (finishChunk<Reverse>(pos, chunk, bounds)) {
            return frames - n;
        }
    }
    return frames;
}

} // namespace

VoiceLanes::VoiceLanes() {
    setLanes(widestLanes());
}

int VoiceLanes::widestLanes() {
    if (avx2LaneKernels() != nullptr && processorHasAvx2()) {
        return avx2LaneKernels()->width;
    }
    return sse2LaneKernels() != nullptr ? sse2LaneKernels()->width : 1;
}

void VoiceLanes::setLanes(int lanes) {
    const int widest = widestLanes();
    const int chosen = lanes < widest ? lanes : widest;
    if (chosen >= 8) {
        table_ = avx2LaneKernels();
    } else if (chosen >= 4) {
        table_ = sse2LaneKernels();
    } else {
        table_ = nullptr;
    }
}

void VoiceLanes::render(Voice* const* voices, int count, float* const* outputs, std::int32_t offset,
                        std::int32_t frames, float rateFactor) {
    if (table_ == nullptr || count < kFewestForLanes) {
        for (int s = 0; s < count; ++s) {
            voices[s]->render(*voices[s], outputs + voices[s]->outIndex, offset, frames, rateFactor);
        }
        return;
    }

    // The seed each filtered voice starts from, as if the voices before it had drawn theirs. Most voices
    // draw once or twice per frame of the whole call.
    std::uint32_t seed = noiseSeed.load(std::memory_order_relaxed);
    const NoiseJump wholeCall[2] = {NoiseJump(static_cast<std::uint64_t>(frames)),
                                    NoiseJump(2 * static_cast<std::uint64_t>(frames))};
    for (int s = 0; s < count; ++s) {
        const Voice& voice = *voices[s];
        const KernelChoice choice = choiceOf(voice.kernel);
        startSeed_[s] = seed;
        if (!choice.filtered) {
            continue;
        }
        const std::int32_t drawn = !voice.oneShot   ? frames
                                   : choice.reverse ? plannedFrames<true>(voice, choice.resampled, frames)
                                                    : plannedFrames<false>(voice, choice.resampled, frames);
        seed = drawn == frames
                   ? wholeCall[choice.stereo ? 1 : 0](seed)
                   : advanceNoise(seed, static_cast<std::uint64_t>(drawn) * (choice.stereo ? 2u : 1u));
    }

    packGroups(voices, count, frames, rateFactor);
    direct_ = meetsOutputsInOrder(voices, count, outputs);
    for (std::int32_t done = 0; done < frames; done += kLaneWindow) {
        const std::int32_t window = frames - done < kLaneWindow ? frames - done : kLaneWindow;
        renderWindow(voices, count, outputs, offset + done, window, rateFactor);
    }
    noiseSeed.store(seed, std::memory_order_relaxed);
    for (int gi = 0; gi < groupCount_; ++gi) {
        const LaneGroup& group = groups_[gi];
        for (int l = 0; l < group.lanes; ++l) {
            if (group.voice[l] != nullptr) {
                group.storeLane(l);
            }
        }
    }
}

void VoiceLanes::packGroups(Voice* const* voices, int count, std::int32_t frames, float rateFactor) {
    // A remainder too small for the wide lanes takes four; one or two voices take their own kernels.
    const LaneKernelTable* narrow =
        table_->width > 4 && sse2LaneKernels() != nullptr ? sse2LaneKernels() : table_;
    groupCount_ = 0;
    int members[8][kVoiceCount];
    int counts[8] = {};
    int mode[kVoiceCount]; // a filtered voice's mode, else kMixedModes
    for (int s = 0; s < count; ++s) {
        const KernelChoice choice = choiceOf(voices[s]->kernel);
        ownKernel_[s] = rendersAlone(choice);
        ownSeed_[s] = startSeed_[s];
        mode[s] = choice.filtered ? voices[s]->filter.mode() : kMixedModes;
        if (!ownKernel_[s]) {
            const int kind = laneKind(choice.stereo, choice.filtered, choice.resampled);
            members[kind][counts[kind]++] = s;
        }
    }
    for (int kind = 0; kind < 8; ++kind) {
        int* const ofKind = members[kind];
        const int n = counts[kind];
        const bool filtered = (kind & 2) != 0;
        if (filtered) {
            // Voices of one filter mode side by side, so that most groups need no choice of mode per lane;
            // the order within a group does not matter, the sums go in voice order.
            int start[kMixedModes + 1] = {};
            for (int i = 0; i < n; ++i) {
                ++start[mode[ofKind[i]]];
            }
            for (int m = 0, total = 0; m <= kMixedModes; ++m) {
                const int c = start[m];
                start[m] = total;
                total += c;
            }
            int sorted[kVoiceCount];
            for (int i = 0; i < n; ++i) {
                sorted[start[mode[ofKind[i]]]++] = ofKind[i];
            }
            for (int i = 0; i < n; ++i) {
                ofKind[i] = sorted[i];
            }
        }
        for (int at = 0; at < n;) {
            const int rest = n - at;
            if (rest < kFewestForLanes) {
                for (; at < n; ++at) {
                    ownKernel_[ofKind[at]] = true;
                }
                break;
            }
            const LaneKernelTable* table = rest > narrow->width ? table_ : narrow;
            const int width = table->width;
            const int take = rest < width ? rest : width;
            const int gi = groupCount_++;
            LaneGroup& group = groups_[gi];
            groupKind_[gi] = kind;
            groupTable_[gi] = table;
            group.lanes = take;
            group.filterChannels = filtered ? ((kind & 4) != 0 ? 2 : 1) : 0;
            int groupMode = mode[ofKind[at]];
            for (int l = 0; l < take; ++l) {
                const int s = ofKind[at + l];
                group.setUpLane(l, *voices[s], frames, rateFactor, startSeed_[s]);
                laneVoice_[gi][l] = s;
                if (mode[s] != groupMode) {
                    groupMode = kMixedModes;
                }
            }
            groupMode_[gi] = groupMode;
            // The lanes of a part-filled group that no voice takes read silence.
            for (int l = take; l < width; ++l) {
                group.parkLane(l);
            }
            at += take;
        }
    }
}

bool VoiceLanes::meetsOutputsInOrder(Voice* const* voices, int count, float* const* outputs) const {
    for (int s = 0; s < count; ++s) {
        if (ownKernel_[s]) {
            return false;
        }
    }
    // Outputs told apart by buffer, since a host may hand several outputs the same one; for each, the
    // latest voice added into it so far.
    int buffer[8];
    for (int o = 0; o < 8; ++o) {
        buffer[o] = o;
        for (int earlier = 0; earlier < o; ++earlier) {
            if (outputs[earlier] == outputs[o]) {
                buffer[o] = earlier;
                break;
            }
        }
    }
    int latest[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    for (int gi = 0; gi < groupCount_; ++gi) {
        for (int l = 0; l < groups_[gi].lanes; ++l) {
            const int s = laneVoice_[gi][l];
            for (int side = 0; side < 2; ++side) {
                int& last = latest[buffer[voices[s]->outIndex + side]];
                if (last > s) {
                    return false;
                }
                last = s;
            }
        }
    }
    return true;
}

void VoiceLanes::renderWindow(Voice* const* voices, int count, float* const* outputs, std::int32_t at,
                              std::int32_t frames, float rateFactor) {
    for (int gi = 0; gi < groupCount_; ++gi) {
        LaneGroup& group = groups_[gi];
        for (int l = 0; l < group.lanes; ++l) {
            group.rendered[l] = 0;
        }
        const LaneKernelTable& table = *groupTable_[gi];
        table.kernels[groupKind_[gi]].byMode[groupMode_[gi]](group, frames, groupScratch_);
        const int channels = groupKind_[gi] >= 4 ? 2 : 1;
        if (direct_) {
            float* outs[2 * kMaxLanes];
            for (int l = 0; l < group.lanes; ++l) {
                const Voice& voice = *voices[laneVoice_[gi][l]];
                outs[2 * l] = outputs[voice.outIndex] + at;
                outs[2 * l + 1] = outputs[voice.outIndex + 1] + at;
            }
            table.spreadAdd(groupScratch_, group.lanes, channels, group.rendered, outs);
            continue;
        }
        float* rows[2 * kMaxLanes];
        for (int l = 0; l < group.lanes; ++l) {
            const int s = laneVoice_[gi][l];
            rendered_[s] = group.rendered[l];
            rows[2 * l] = voiceScratch_[s][0];
            rows[2 * l + 1] = voiceScratch_[s][1];
        }
        table.spread(groupScratch_, group.lanes, channels, group.rendered, rows);
    }

    if (direct_) {
        return;
    }
    // Into the outputs in voice order, so that every output sample sums the voices in the same order as
    // the one-voice kernels called one after the other.
    for (int s = 0; s < count; ++s) {
        Voice& voice = *voices[s];
        if (ownKernel_[s]) {
            // A filtered voice draws from its own place in the seed's sequence, window after window.
            if (voice.state != VoiceState::Idle && voice.sample != nullptr) {
                noiseSeed.store(ownSeed_[s], std::memory_order_relaxed);
                voice.render(voice, outputs + voice.outIndex, at, frames, rateFactor);
                ownSeed_[s] = noiseSeed.load(std::memory_order_relaxed);
            }
            continue;
        }
        const std::int32_t n = rendered_[s];
        const float* left = voiceScratch_[s][0];
        const float* right = voiceScratch_[s][choiceOf(voice.kernel).stereo ? 1 : 0];
        float* outLeft = outputs[voice.outIndex] + at;
        float* outRight = outputs[voice.outIndex + 1] + at;
        table_->accumulate(outLeft, left, n);
        table_->accumulate(outRight, right, n);
    }
}

} // namespace kuvaro
