// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/PluginRig.h"

#include "host/validator/RealtimeBracket.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace kuvaro::host {
namespace {

// A value no plug-in writes by chance: the guard behind every block.
constexpr float kGuardValue = -7777.25f;

} // namespace

// Both input channels point at one buffer of zeros. The event list gets two leading entries for
// the count and the reserved field, plus room for the largest queue that event() accepts, so
// render() never has to allocate for it.
PluginRig::PluginRig() : silentInput_(kMaxFrames, 0.0f) {
    inputs_[0] = silentInput_.data();
    inputs_[1] = silentInput_.data();
    events_.reserve(kMaxEvents);
    eventList_.resize(2 + kMaxEvents);
}

bool PluginRig::create(const std::string& path, audioMasterCallback callback) {
    if (!plugin_.create(path, callback)) {
        return false;
    }
    // A negative output count becomes 0 and a huge one stops at 64, which bounds the allocation.
    // Each buffer holds 8192 frames plus 64 guard frames, so even the longest block has a guard
    // behind it.
    const int outputs = std::clamp(effect()->numOutputs, 0, 64);
    buffers_.assign(static_cast<std::size_t>(outputs), std::vector<float>(kMaxFrames + kGuardFrames, 0.0f));
    pointers_.clear();
    for (auto& buffer : buffers_) {
        pointers_.push_back(buffer.data());
    }
    return true;
}

void PluginRig::start(float rate, std::int32_t blockSize) {
    plugin_.open();
    setSampleRate(rate);
    setBlockSize(blockSize);
    plugin_.resume();
}

// The host state changes before the plug-in is told, so both hold the same rate while the plug-in
// handles the call. There is no suspend here; callers who want one must bracket the call
// themselves.
void PluginRig::setSampleRate(float rate) {
    hostState().sampleRate = rate;
    plugin_.setSampleRate(rate);
}

void PluginRig::setBlockSize(std::int32_t frames) {
    hostState().blockSize = frames;
    plugin_.setBlockSize(frames);
}

void PluginRig::midi(int status, int data1, int data2, std::int32_t delta) {
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = delta;
    midi.midiData[0] = static_cast<char>(status);
    midi.midiData[1] = static_cast<char>(data1);
    midi.midiData[2] = static_cast<char>(data2);
    VstEvent plain{};
    // Copies the bytes instead of casting the pointer, which keeps the queue a plain array of
    // VstEvent without breaking the aliasing rules.
    std::memcpy(&plain, &midi, sizeof plain);
    event(plain);
}

void PluginRig::event(const VstEvent& event) {
    // Beyond 20000 events the rest are dropped without notice. Because the reserved capacity is
    // never exceeded, the queue does not reallocate.
    if (events_.size() < kMaxEvents) {
        events_.push_back(event);
    }
}

BlockStats PluginRig::render(std::int32_t frames, bool accumulating) {
    BlockStats stats;
    AEffect* e = effect();
    if (!e) {
        return stats;
    }
    const std::int32_t frameCount = std::clamp(frames, 0, kMaxFrames);
    const bool replacing = !accumulating && (e->flags & effFlagsCanReplacing) && e->processReplacing;
    for (auto& buffer : buffers_) {
        // The accumulating call adds to what is in the buffer, so it has to start from zero; NaN
        // there would spoil the sum.
        std::fill_n(buffer.begin(), frameCount, replacing ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
        // The guard fills the whole remainder of the buffer: a block of 512 frames is followed by
        // 7744 guard values.
        std::fill(buffer.begin() + frameCount, buffer.end(), kGuardValue);
    }
    VstEvents* list = reinterpret_cast<VstEvents*>(eventList_.data());
    // A claimed count sends a list even when nothing is queued, and replaces the real count. The
    // value -1 means that no claim was made.
    const bool sendEvents = !events_.empty() || claimedCount_ >= 0;
    if (sendEvents) {
        for (std::size_t i = 0; i < events_.size(); ++i) {
            eventList_[2 + i] = reinterpret_cast<VstIntPtr>(&events_[i]);
        }
        list->numEvents = claimedCount_ >= 0 ? claimedCount_ : static_cast<std::int32_t>(events_.size());
        list->reserved = 0;
    }
    float** inputs = nullInputs_ ? nullptr : inputs_;
    // The clock covers event delivery and audio processing together, but not the buffer filling
    // before or the measuring after.
    const auto begin = std::chrono::steady_clock::now();
    if (sendEvents) {
        RealtimeScope realtime;
        e->dispatcher(e, effProcessEvents, 0, 0, list, 0.0f);
    }
    {
        RealtimeScope realtime;
        if (replacing) {
            e->processReplacing(e, inputs, pointers_.data(), frameCount);
        } else {
            e->process(e, inputs, pointers_.data(), frameCount);
        }
    }
    const auto end = std::chrono::steady_clock::now();
    // Events and the claim last for one block only. They are cleared after the calls because the
    // list holds pointers into the queue.
    events_.clear();
    claimedCount_ = -1;
    stats = measureBlock(pointers_, frameCount, kGuardFrames, kGuardValue);
    // Set after measureBlock, whose result replaces the whole structure.
    stats.seconds = std::chrono::duration<double>(end - begin).count();
    return stats;
}

// Events queued beforehand all go into the first block, since render() empties the queue.
RunStats PluginRig::renderBlocks(int blocks, std::int32_t frames, bool accumulating) {
    RunStats run;
    for (int i = 0; i < blocks; ++i) {
        run.add(render(frames, accumulating));
    }
    return run;
}

std::vector<unsigned char> PluginRig::chunk() const {
    void* data = nullptr;
    const VstIntPtr size = plugin_.dispatch(effGetChunk, 0, 0, &data);
    if (!data || size <= 0) {
        return {};
    }
    // The plug-in hands back a pointer to its own memory, so the bytes are copied at once and the
    // result does not depend on how long that memory lives.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

VstIntPtr PluginRig::setChunk(const void* data, std::int32_t size) const {
    return plugin_.dispatch(effSetChunk, 0, size, const_cast<void*>(data));
}

// The index goes through unchecked, so callers can also pass ones outside the range. Without an
// instance the call does nothing.
void PluginRig::setParameter(std::int32_t index, float value) const {
    if (AEffect* e = effect()) {
        e->setParameter(e, index, value);
    }
}

float PluginRig::getParameter(std::int32_t index) const {
    AEffect* e = effect();
    return e ? e->getParameter(e, index) : 0.0f;
}

bool startRig(PluginRig& rig, const std::string& path, std::string& error, float rate,
              std::int32_t blockSize) {
    // On failure the instance is not started and error holds the reason; on success error is left
    // as it was.
    if (!rig.create(path)) {
        error = rig.error();
        return false;
    }
    rig.start(rate, blockSize);
    return true;
}

} // namespace kuvaro::host
