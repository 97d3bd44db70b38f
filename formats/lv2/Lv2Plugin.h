// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument as an LV2 plug-in: maps the LV2 calls onto the format-free Instrument and serves its host
// interface through the host's features, ports and the UI's write function.
//
// Threads, in LV2's classes: create, activate, deactivate, restore and the destructor CT (instantiation:
// never with run); connectPort and run RT (the audio class); save CT and may come while run renders; work
// CT on the host's worker thread; the editor calls CT on the host's UI thread. The InstrumentHost operations
// follow record/InstrumentHost.h.
#pragma once

#include "formats/lv2/EditorAccess.h"
#include "formats/lv2/PortLayout.h"
#include "instrument/Instrument.h"
#include "record/InstrumentHost.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kuvaro::lv2 {

class Lv2Plugin final : public InstrumentHost {
public:
    // A plug-in for the host's rate and features, or null with `refusal` saying why: no urid:map, or a
    // rate that is not a positive finite number of Hz.
    static std::unique_ptr<Lv2Plugin> create(double sampleRate, const LV2_Feature* const* features,
                                             std::string& refusal);
    ~Lv2Plugin() override;
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    // The handle the host holds: the editor's access record, which leads back here.
    LV2_Handle handle() { return &access_; }
    static Lv2Plugin* fromHandle(LV2_Handle handle);

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void deactivate();
    // Applies the control ports that changed since the last block, queues the block's MIDI, keeps the
    // transport, and renders `frames` frames into the eight outputs (any count, 0 too).
    void run(std::uint32_t frames);

    // On the host's worker thread (CT): the content work activate left to it.
    LV2_Worker_Status work();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle state);
    // The program property is the VST 2 chunk, the program's name included; the name beside it is for the
    // host to show and is not read back. A missing program property or one of another type changes
    // nothing; its bytes, whatever their size, go to the instrument as a VST 2 host's chunk does.
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state);

    Instrument& instrument() { return *instrument_; }

    // InstrumentHost
    void automate(std::int32_t index, float value) override;
    void beginEdit(std::int32_t index) override;
    void endEdit(std::int32_t index) override;
    bool resizeWindow(int width, int height) override;
    HostTime time() override;
    void stateRestored(const float* before, const float* after, std::int32_t count) override;
    int chooseFile(const FileChoice& choice) override;

private:
    struct Uris {
        LV2_URID atomBlank, atomObject, atomChunk, atomString, atomFloat, atomDouble, atomInt, atomLong;
        LV2_URID midiEvent, timePosition, timeFrame, timeSpeed, timeTempo;
        LV2_URID programKey, programNameKey;
    };

    explicit Lv2Plugin(const LV2_URID_Map& map);
    void applyControlPorts();
    void readEvents();
    void readPosition(const LV2_Atom_Object& position, std::int64_t frame);
    // The UI's side (CT, the UI thread).
    bool openEditor(void* parent, const UiLink& link);
    void closeEditor();
    void idleEditor();
    void portEvent(std::uint32_t port, float value);

    EditorAccess access_;
    Uris uris_{};
    // The host's worker, where it offers one: a resume's content work (finding the content file, filling
    // the browse bank) runs there, asked for by the next run; without it the instrument's own worker or,
    // on the creating thread, activate itself does it.
    const LV2_Worker_Schedule* schedule_ = nullptr;
    std::atomic<bool> workWanted_{false};
    std::unique_ptr<Instrument> instrument_;

    const LV2_Atom_Sequence* events_ = nullptr;
    std::array<float*, kAudioPortCount> outputs_{};
    std::array<const float*, kControlPortCount> controls_{};
    const float* freeWheeling_ = nullptr;
    // The control values run saw last (as bits, so that NaN compares too); a port is applied only when it
    // differs, so that a host's stale port never undoes a restored state or an editor edit.
    std::array<std::uint32_t, kControlPortCount> seenPorts_{};
    bool portsSeen_ = false;
    std::atomic<bool> adoptPorts_{false}; // a state was restored: the ports as they are count as seen

    // An object event of the sequence, copied to be read aligned (a time:Position is far smaller).
    std::array<std::uint64_t, 128> objectCopy_{};
    // The transport as the last time:Position gave it, and this block's copy for time() (offline while the
    // free-wheeling port is on).
    HostTime transport_{};
    double speed_ = 0.0;
    HostTime blockTime_{};

    // The UI's link while the editor is open, and the values a restored state changed that the host has
    // not heard of yet (set on the restoring thread, sent on the UI thread).
    UiLink link_{};
    bool linked_ = false;
    std::array<std::atomic<std::uint32_t>, (kControlPortCount + 31) / 32> untold_{};
};

} // namespace kuvaro::lv2
