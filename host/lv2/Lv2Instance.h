// SPDX-License-Identifier: GPL-2.0-or-later
// Our test host's side of an LV2 plug-in: loads a bundle through lilv, instantiates its plug-in with the
// features a host chooses (urid:map, options with the block length, a log), connects an event input, the
// audio outputs and every control port (at its default), runs blocks with timed MIDI, and saves and
// restores state through the plug-in's state interface with properties the caller can inspect or damage.
//
// Threads: CT, one thread (the host renders on the thread that made it).
#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::host {

// One state property as the plug-in stored it or as it is handed back.
struct StateProperty {
    std::string key;  // URI
    std::string type; // URI of the value's type
    std::vector<unsigned char> value;
};

struct Lv2Features {
    bool uridMap = true;
    bool options = true;
    bool worker = false; // work:schedule, with the work run when the caller says (runWork)
    int maxBlockLength = 8192;
};

struct Lv2Event {
    std::int64_t frame = 0;
    std::vector<unsigned char> bytes;
};

class Lv2Instance {
public:
    Lv2Instance();
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    // Loads the bundle folder and instantiates the plug-in `uri` in it; false with error() on failure
    // (a plug-in that refuses instantiation among them).
    bool create(const std::string& bundle, const std::string& uri, double sampleRate,
                const Lv2Features& features = {});
    const std::string& error() const { return error_; }

    std::uint32_t audioOutputs() const { return static_cast<std::uint32_t>(outputPorts_.size()); }
    std::uint32_t controlInputs() const { return static_cast<std::uint32_t>(controlPorts_.size()); }
    // A control port by its symbol; false when there is none.
    bool setControl(const std::string& symbol, float value);
    bool control(const std::string& symbol, float& value) const;
    // The port with the lv2:freeWheeling designation, which a host sets while it renders faster than real
    // time; false when the plug-in has none.
    bool setFreeWheeling(bool on);

    void activate();
    void deactivate();
    // One block of `frames` frames: the MIDI messages, in the order given, at their frames (any, for bad
    // input), then the outputs, which stay readable through output() until the next run.
    void run(std::uint32_t frames, const std::vector<Lv2Event>& midi = {});
    // A time:Position at frame 0 of the next run: speed 1 or 0, the song frame and the tempo; with the
    // quarter notes since the song's start (beats >= 0), also the bar and beat in 4/4.
    void setPosition(bool playing, std::int64_t frame, float tempo, double beats = -1.0);
    const float* output(std::uint32_t index) const { return outputs_[index].data(); }

    // The work the plug-in scheduled so far, and running it through its worker interface as a host's worker
    // thread would (here: on the calling thread, when the caller chooses).
    std::size_t scheduledWork() const { return work_.size(); }
    void runWork();

    // Through the plug-in's state interface. save fills properties; restore hands back the properties
    // given and returns the plug-in's status (0 success).
    bool save(std::vector<StateProperty>& properties);
    int restore(const std::vector<StateProperty>& properties);

    // The instance's handle, for a UI that the host gives instance access.
    void* handle() const;
    const LV2_URID_Map* uridMap() const { return &uridMap_; }

    LV2_URID map(const char* uri);
    std::string unmap(LV2_URID urid) const;

private:
    struct Port {
        std::uint32_t index;
        std::string symbol;
        float value;
    };
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                          const void* data);

    LilvWorld* world_ = nullptr;
    LilvInstance* instance_ = nullptr;
    std::string error_;
    std::map<std::string, LV2_URID> uris_;
    std::vector<std::string> uriNames_;
    LV2_URID_Map uridMap_{this, &Lv2Instance::mapUri};
    LV2_Worker_Schedule schedule_{this, &Lv2Instance::scheduleWork};
    std::vector<std::vector<unsigned char>> work_;
    std::int32_t maxBlock_ = 8192;
    std::vector<unsigned char> optionsStorage_;
    std::vector<std::uint32_t> sequence_; // the event input's buffer, 64-bit aligned through its size
    std::vector<Port> controlPorts_;
    std::string freeWheelingSymbol_;
    std::vector<std::uint32_t> outputPorts_;
    std::vector<std::vector<float>> outputs_;
    bool positionPending_ = false;
    bool positionPlaying_ = false;
    std::int64_t positionFrame_ = 0;
    float positionTempo_ = 120.0f;
    double positionBeats_ = -1.0;
};

} // namespace kuvaro::host
