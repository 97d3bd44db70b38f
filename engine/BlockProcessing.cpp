// SPDX-License-Identifier: GPL-2.0-or-later
// MIDI intake, the block loop in control ticks, and the dispatch of queued events.
#include "engine/BlockFloatMode.h"
#include "engine/ParameterRange.h"
#include "engine/SoundEngine.h"
#include "engine/TickGrid.h"

namespace kuvaro {

namespace {

constexpr int kFirstMarkerController = 16;
constexpr int kLastMarkerController = 63;

} // namespace

void SoundEngine::processMidi(const MidiMessage* messages, int count) {
    if (messages == nullptr) {
        return;
    }
    for (int m = 0; m < count; ++m) {
        const MidiMessage& midi = messages[m];
        if (midi.size == 0) {
            continue;
        }
        const int status = midi.bytes[0] & 0xF0;
        // Data bytes carry seven bits; a set top bit is a malformed message and is not read as a value.
        const int data1 = midi.size > 1 ? midi.bytes[1] & 0x7F : 0;
        const int data2 = midi.size > 2 ? midi.bytes[2] & 0x7F : 0;
        const std::int32_t time = midi.frame;
        if (status == 0x90 || status == 0x80) {
            QueuedEvent& queued = queue_.pushEvent(time, 0);
            queued.note = data1;
            queued.rawValue = data2;
            queued.value = static_cast<float>(data2) / 127.0f;
            queued.kind = status == 0x90 && data2 != 0 ? kEventNoteOn : kEventNoteOff;
            queue_.commitEvent();
        } else if (status == 0xB0) {
            QueuedEvent& queued = queue_.pushEvent(time, 0);
            queued.controller = data1;
            queued.rawValue = data2;
            queued.value = static_cast<float>(data2) / 127.0f;
            queue_.commitEvent();
            if (data1 == 120 || data1 >= 123) {
                requestVoiceReset();
            } else if (data1 == 121) {
                controllers_.resetAll();
            }
        } else if (status == 0xC0) {
            if (data1 == 0) {
                QueuedEvent& queued = queue_.pushEvent(time, 0);
                queued.kind = kEventProgramChange;
                queued.rawValue = data1;
                queue_.commitEvent();
            }
        } else if (status == 0xE0) {
            QueuedEvent& queued = queue_.pushEvent(time, 0);
            queued.controller = kPitchBendController;
            queued.rawValue = data2 * 128 + data1;
            queued.value = static_cast<float>(queued.rawValue) / 16383.0f;
            queue_.commitEvent();
        }
    }
    // The reset is due at once; while guarded work is under way the next block that renders does it first.
    if (voiceResetRequested_.load(std::memory_order_relaxed) && guard_.beginBlock()) {
        applyVoiceReset();
        guard_.endBlock();
    }
}

void SoundEngine::process(float* const* outputs, std::int32_t frames, const HostTime& time) {
    if (!guard_.beginBlock()) {
        return;
    }
    applyVoiceReset();
    // New audio the control side prepared goes in here, between two blocks, so no block is skipped for it.
    if (swaps_ != nullptr) {
        swaps_->applyPosted(
            program_, [this](const LoadedSample& from, const LoadedSample& to, std::int32_t previousLength) {
                voices_.moveSampleVoices(from, to, previousLength);
            });
    }
    sampleRate_ = sampleRate();
    rateFactor_ = 44100.0f / sampleRate_;
    {
        BlockFloatMode floatMode;
        drainKeyboardNotes();
        // The block's place on the grid: the song's position, or without one the frames processed so far, so
        // that a song rendered from its start ticks alike with a transport and without one.
        const std::int64_t songFrame = frames > 0 ? songFrameOf(time) : -1;
        if (frames > 0) {
            const std::int64_t at = songFrame >= 0 ? songFrame : processedFrames_;
            tickCountdown_ = gridCountdown(at);
            processedFrames_ = at + frames <= kLastSongFrame ? at + frames : 0;
        }
        std::int32_t remaining = frames > 0 ? frames : 0;
        std::int32_t offset = 0;
        while (remaining > 0) {
            const std::int32_t t = static_cast<std::int32_t>(tickCountdown_);
            // The tick's exact time, up to a frame before its frame.
            const float fraction = -songTickLead(gridTick_, gridRate_);
            // A tick that falls on the block's end runs at the next block's first frame, after that block's
            // events have arrived: the grid is the same whatever the block size.
            if (t >= remaining) {
                tickCountdown_ -= static_cast<float>(remaining);
                renderUpTo(outputs, offset, offset + remaining, offset + t, fraction);
                break;
            }
            remaining -= t;
            offset = renderUpTo(outputs, offset, offset + t, offset + t, fraction);
            const std::int64_t here = songTickFrame(gridTick_, gridRate_);
            ++gridTick_;
            const std::int64_t next = songTickFrame(gridTick_, gridRate_);
            tickCountdown_ = static_cast<float>(next - here);
            // The events due at the tick: those of its own frame and any held back behind an earlier one. A
            // tick whose exact time lies before its frame comes before them; one exactly on it, after.
            const bool tickFirst = fraction < 0.0f;
            if (tickFirst) {
                tickAt(fraction);
            }
            const float toTick =
                tickFirst ? static_cast<float>(next - here) - songTickLead(gridTick_, gridRate_) : 0.0f;
            for (const QueuedEvent* event = queue_.frontEvent(); event != nullptr && event->time <= offset;
                 event = queue_.frontEvent()) {
                applyEvent(*event, toTick);
                queue_.popEvent();
            }
            if (!tickFirst) {
                tickAt(0.0f);
            }
        }
        if (frames > 0) {
            // Every pending event's frame lies beyond this block (or behind one that does), so it is due at
            // the next block's first frame: every pending time becomes -1, before that block's frames.
            queue_.limitPendingTimes(-1);
        }
    }
    publishVoiceViews();
    guard_.endBlock();
}

std::int32_t SoundEngine::renderUpTo(float* const* outputs, std::int32_t offset, std::int32_t end,
                                     std::int32_t tickFrame, float fraction) {
    // Events in arrival order, each at its own frame or, when an earlier one held it back, at once.
    for (const QueuedEvent* event = queue_.frontEvent(); event != nullptr; event = queue_.frontEvent()) {
        const std::int32_t at = event->time > offset ? event->time : offset;
        if (at >= end) {
            break;
        }
        if (at > offset) {
            renderVoices(outputs, offset, at - offset);
            offset = at;
        }
        applyEvent(*event, static_cast<float>(tickFrame - at) + fraction);
        queue_.popEvent();
    }
    if (end > offset) {
        renderVoices(outputs, offset, end - offset);
    }
    return end;
}

void SoundEngine::applyEvent(const QueuedEvent& event, float framesToTick) {
    const bool noteOn = (event.kind & (kEventNoteOn | kEventProgramChange)) == kEventNoteOn;
    if (Voice* voice = dispatchEvent(event)) {
        stepAtEvent(*voice, noteOn, framesToTick);
    }
}

void SoundEngine::tickAt(float fraction) {
    stepTime_ = fraction;
    tickVoices();
    stepTime_ = 0.0f;
}

float SoundEngine::gridCountdown(std::int64_t songFrame) {
    gridRate_ = gridRate(sampleRate_);
    gridTick_ = firstSongTickFrom(songFrame, gridRate_);
    return static_cast<float>(songTickFrame(gridTick_, gridRate_) - songFrame);
}

void SoundEngine::drainKeyboardNotes() {
    KeyboardNote note;
    while (keyboardNotes_.pop(note)) {
        QueuedEvent& queued = queue_.pushEvent(0, 0);
        queued.note = note.note;
        queued.value = note.velocity;
        queued.rawValue = static_cast<std::int32_t>(note.velocity * 127.0f);
        queued.kind = note.velocity == 0.0f ? kEventNoteOff : kEventNoteOn;
        queue_.commitEvent();
    }
}

void SoundEngine::renderVoices(float* const* outputs, std::int32_t offset, std::int32_t frames) {
    while (frames > 0) {
        // Up to the first release that ends in the window.
        std::int32_t span = frames;
        for (int i = 0; i < kVoiceCount; ++i) {
            const Voice& voice = voices_[i];
            if (voice.state != VoiceState::Idle && voice.framesToEnd > 0 && voice.framesToEnd < span) {
                span = voice.framesToEnd;
            }
        }
        renderSounding(outputs, offset, span);
        for (int i = 0; i < kVoiceCount; ++i) {
            Voice& voice = voices_[i];
            if (voice.framesToEnd <= 0) {
                continue;
            }
            voice.framesToEnd -= span;
            if (voice.framesToEnd <= 0 && voice.state == VoiceState::Release) {
                voice.state = VoiceState::Idle;
                voice.held = 0;
                voice.sample = nullptr;
                voice.level = 0.0f;
            }
        }
        offset += span;
        frames -= span;
    }
}

void SoundEngine::renderSounding(float* const* outputs, std::int32_t offset, std::int32_t frames) {
    if (outputs == nullptr) {
        return;
    }
    Voice* sounding[kVoiceCount];
    int count = 0;
    for (int i = 0; i < kVoiceCount; ++i) {
        Voice& voice = voices_[i];
        if (voice.state == VoiceState::Idle || voice.sample == nullptr || voice.sample->data == nullptr) {
            continue;
        }
        float* const* pair = outputs + voice.outIndex;
        if (pair[0] == nullptr || pair[1] == nullptr) {
            continue;
        }
        sounding[count++] = &voice;
    }
    lanes_.render(sounding, count, outputs, offset, frames, rateFactor_);
}

Voice* SoundEngine::dispatchEvent(const QueuedEvent& event) {
    if (event.kind & kEventProgramChange) {
        if (programChangeHandler_ != nullptr) {
            programChangeHandler_(programChangeOwner_, event.rawValue);
        }
        return nullptr;
    }
    if (event.kind & kEventNoteOn) {
        return noteOn(event.channel, event.note, event.value);
    }
    if (event.kind & kEventNoteOff) {
        return noteOff(event.note);
    }
    const int ch = event.channel & (kControllerChannels - 1);
    switch (event.controller) {
    case 7:
        controllers_.ccVolume[ch] = event.value;
        break;
    case 11:
        controllers_.ccExpression[ch] = event.value;
        break;
    case 71:
        controllers_.ccResonance[ch] = event.value;
        break;
    case 72:
        controllers_.ccRelease[ch] = event.value;
        break;
    case 73:
        controllers_.ccAttack[ch] = event.value;
        break;
    case 74:
        controllers_.ccCutoff[ch] = event.value;
        break;
    default:
        if (event.controller >= kFirstMarkerController && event.controller <= kLastMarkerController) {
            applySlotMarkerController(event.controller, event.value);
        }
        break;
    }
    return nullptr;
}

// Controllers 16..63 move Start (even) or End (odd) of keyboard slots 24..47, keeping End - Start when a
// locked slot's Start moves.
void SoundEngine::applySlotMarkerController(int controller, float value) {
    const int slot = kUserBankFirst + (controller - kFirstMarkerController) / 2;
    const bool movesStart = controller % 2 == 0;
    const float v = value * 0.9921875f;
    float start = program_.param(slot, Start);
    float end = program_.param(slot, End);
    if (movesStart && keepsLength(program_.param(slot, Lock))) {
        end = v + end - start;
        start = v;
        if (end > 1.0f) {
            end -= 1.0f;
        }
        if (end <= 0.0f) {
            end += 1.0f;
        }
    } else if (movesStart) {
        start = v;
    } else {
        end = v;
    }
    if (start == 1.0f) {
        start = 0.0f;
    }
    if (end == 0.0f) {
        end = 1.0f;
    }
    program_.setParam(slot, Start, start);
    program_.setParam(slot, End, end);
    if (editorOpen_.load(std::memory_order_relaxed) &&
        editorSelectedSlot_.load(std::memory_order_relaxed) == slot) {
        markerRevision_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace kuvaro
