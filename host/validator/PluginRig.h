// SPDX-License-Identifier: GPL-2.0-or-later
// One plug-in instance on the validator's bench: created through the entry point, fed MIDI events, rendered
// into eight guarded output buffers, and measured. Everything the audio thread would do goes through
// render(), which brackets the plug-in's calls as realtime.
#pragma once

#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "host/validator/SignalStats.h"
#include "vst/VstTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::host {

class PluginRig {
public:
    static constexpr int kMaxFrames = 8192;
    static constexpr int kMaxEvents = 20000;
    static constexpr int kGuardFrames = 64;

    PluginRig();

    bool create(const std::string& path, audioMasterCallback callback = hostCallback);
    void destroy() { plugin_.destroy(); }
    const std::string& error() const { return plugin_.error(); }
    AEffect* effect() const { return plugin_.effect(); }
    const HostedPlugin& plugin() const { return plugin_; }

    // effOpen, sample rate, block size, resume: what a host does before the first block.
    void start(float rate = 44100.0f, std::int32_t blockSize = 512);
    void setSampleRate(float rate);
    void setBlockSize(std::int32_t frames);
    void resume() const { plugin_.resume(); }
    void suspend() const { plugin_.suspend(); }

    // Events for the next block (CT, before render).
    void midi(int status, int data1, int data2, std::int32_t delta = 0);
    void noteOn(int note, int velocity = 100, std::int32_t delta = 0) { midi(0x90, note, velocity, delta); }
    void noteOff(int note, std::int32_t delta = 0) { midi(0x80, note, 0, delta); }
    void event(const VstEvent& event);
    // The next block's list claims this many events, whatever was queued (for hostile counts).
    void claimEventCount(std::int32_t count) { claimedCount_ = count; }
    std::size_t pendingEvents() const { return events_.size(); }
    // Hosts that scan pass null for the input array of an instrument without inputs.
    void passNullInputs(bool null) { nullInputs_ = null; }

    // One block: processEvents when events are pending, then processReplacing (when the plug-in offers it and
    // accumulating is false) or the accumulating process. Replacing blocks start from NaN in every output so
    // that any value the plug-in fails to write shows.
    BlockStats render(std::int32_t frames, bool accumulating = false);
    RunStats renderBlocks(int blocks, std::int32_t frames, bool accumulating = false);
    const float* output(int index) const { return buffers_[static_cast<std::size_t>(index)].data(); }
    int outputCount() const { return static_cast<int>(pointers_.size()); }

    std::vector<unsigned char> chunk() const;
    VstIntPtr setChunk(const void* data, std::int32_t size) const;
    void setParameter(std::int32_t index, float value) const;
    float getParameter(std::int32_t index) const;
    std::int32_t parameterCount() const { return effect() ? effect()->numParams : 0; }

private:
    HostedPlugin plugin_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
    std::vector<float> silentInput_;
    float* inputs_[2];
    std::vector<VstEvent> events_;
    std::vector<VstIntPtr> eventList_; // a VstEvents record: count, reserved, then the pointers
    std::int32_t claimedCount_ = -1;
    bool nullInputs_ = false;
};

// A fresh instance started at the rate and block size, or null with the reason in error.
bool startRig(PluginRig& rig, const std::string& path, std::string& error, float rate = 44100.0f,
              std::int32_t blockSize = 512);

} // namespace kuvaro::host
