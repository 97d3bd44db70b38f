// SPDX-License-Identifier: GPL-2.0-or-later
// A small instrument for the validator's own tests: a sine per held note on notes 36..83, four parameters, a
// 64-byte state. KUVARO_FAULT, read at creation, gives it one fault of the kind the validator must catch;
// without it the instrument is sound and the validator must pass it.
#include "vst/VstTypes.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// A complete VST instrument whose behaviour can be broken in one chosen way. VSTPluginMain creates
// an Instrument, which reads its fault once, and the host then reaches it through the callbacks
// stored in the embedded AEffect. MIDI events and parameter calls only set shared flags and
// values; render picks them up at the next block and produces the sound. Each fault is a small
// branch at the place where such a mistake would show, so the rest of the path stays the same with
// or without it.
enum class Fault {
    none,
    nanParameter,
    chunkCrash,
    hangRate,
    lostBlocks,
    threadLeak,
    locale,
    subnormal,
    allocate,
    overrun,
    stuckNotes
};

// An unset variable and a name missing from the table both give Fault::none, so a misspelt fault
// name yields the sound instrument.
Fault faultFromEnvironment() {
    const char* name = std::getenv("KUVARO_FAULT");
    if (!name) {
        return Fault::none;
    }
    static constexpr std::pair<const char*, Fault> kNames[] = {{"nan-parameter", Fault::nanParameter},
                                                               {"chunk-crash", Fault::chunkCrash},
                                                               {"hang-rate", Fault::hangRate},
                                                               {"lost-blocks", Fault::lostBlocks},
                                                               {"thread-leak", Fault::threadLeak},
                                                               {"locale", Fault::locale},
                                                               {"subnormal", Fault::subnormal},
                                                               {"allocate", Fault::allocate},
                                                               {"overrun", Fault::overrun},
                                                               {"stuck-notes", Fault::stuckNotes}};
    for (const auto& [text, fault] : kNames) {
        if (std::strcmp(name, text) == 0) {
            return fault;
        }
    }
    return Fault::none;
}

constexpr int kParameters = 4;
constexpr int kOutputs = 8;
constexpr std::int32_t kStateSize = 64;

// All state of one plug-in instance. The AEffect handed to the host is a member, so it lives
// exactly as long as the instrument and its address must not change.
struct Instrument {
    AEffect effect{};
    Fault fault = faultFromEnvironment();
    // Atomic, like held and dropNextBlock, because the host may set parameters or fetch the state
    // on one thread while another renders.
    std::atomic<float> parameters[kParameters] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Kept in the instance because effGetChunk hands out a pointer to it, which must stay valid
    // after the call.
    unsigned char state[kStateSize] = {};
    std::atomic<bool> held[128] = {};
    // Kept from block to block, so a held note continues its sine without a jump at block borders.
    double phase[128] = {};
    float sampleRate = 44100.0f;
    std::atomic<bool> dropNextBlock{false};
    ERect editorRect{0, 0, 200, 300};
};

Instrument* instrumentOf(AEffect* effect) {
    return static_cast<Instrument*>(effect->object);
}

// Shared by both process callbacks: voices are always added to the outputs, and replacing mode
// simply clears them first.
void render(Instrument& self, float** outputs, std::int32_t frames, bool replacing) {
    if (replacing) {
        for (int o = 0; o < kOutputs; ++o) {
            // Clears all eight outputs, though the voices write to the first two only. The max
            // turns a negative frame count into 0 instead of a huge size.
            std::memset(outputs[o], 0, sizeof(float) * static_cast<std::size_t>(std::max(frames, 0)));
        }
    }
    if (self.fault == Fault::allocate) {
        // The volatile pointer keeps the compiler from removing the malloc and free as a useless
        // pair.
        void* volatile scratch = std::malloc(256);
        std::free(scratch);
    }
    if (self.fault == Fault::hangRate && self.sampleRate < 1000.0f) {
        // A loop the compiler may not remove: the block never ends.
        for (std::atomic<int> spin{0};; spin.fetch_add(1)) {
        }
    }
    // The exchange clears the flag as it reads it, so exactly one block is lost per effGetChunk.
    // In replacing mode that block is silent, as the outputs were already cleared; the phases do
    // not advance.
    if (self.fault == Fault::lostBlocks && self.dropNextBlock.exchange(false)) {
        return;
    }
    // Only the nan-parameter fault uses this: a value that is not finite or lies beyond 1e20 in
    // size turns the held notes' samples into NaN.
    bool bad = false;
    for (auto& value : self.parameters) {
        bad = bad || !std::isfinite(value.load()) || std::fabs(value.load()) > 1e20f;
    }
    for (int note = 36; note <= 83; ++note) {
        if (!self.held[note].load()) {
            continue;
        }
        // Phase step per sample in radians: note 69 is 440 Hz, so at 44100 Hz the step is about
        // 0.0627, and note 81, an octave up, doubles it.
        const double step =
            2.0 * 3.14159265358979 * 440.0 * std::pow(2.0, (note - 69) / 12.0) / self.sampleRate;
        for (std::int32_t i = 0; i < frames; ++i) {
            // Ranges from -0.04 to 0.06. The offset keeps the very first sample, where the sine is
            // 0, at 0.01, so a sounding block is not all zeros.
            const float value = 0.05f * static_cast<float>(std::sin(self.phase[note])) + 0.01f;
            self.phase[note] += step;
            for (int o = 0; o < 2; ++o) {
                outputs[o][i] += (self.fault == Fault::nanParameter && bad) ? NAN : value;
            }
        }
    }
    bool anyHeld = false;
    for (auto& held : self.held) {
        anyHeld = anyHeld || held.load();
    }
    if (self.fault == Fault::subnormal && !anyHeld) {
        for (std::int32_t i = 0; i < frames; ++i) {
            // Smaller than the smallest normal float, about 1.2e-38, so the output that should be
            // silent carries subnormal values.
            outputs[0][i] += 1e-39f;
        }
    }
    if (self.fault == Fault::overrun && frames > 0) {
        // Index frames is one past the block's last sample, which is frames - 1.
        outputs[1][frames] = 0.0f;
    }
}

void handleEvents(Instrument& self, const VstEvents* events) {
    for (std::int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event->type != kVstMidiType) {
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // Dropping the low four bits ignores the MIDI channel, so notes from all channels share
        // one held table.
        const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        // The mask keeps the note within 0..127, the size of held.
        const int data1 = static_cast<unsigned char>(midi->midiData[1]) & 0x7F;
        const int data2 = static_cast<unsigned char>(midi->midiData[2]) & 0x7F;
        // By the MIDI standard a note-on with velocity 0 is a note-off, so it falls through to the
        // next branch.
        if (status == 0x90 && data2 > 0) {
            self.held[data1] = true;
        } else if ((status == 0x80 || status == 0x90) && self.fault != Fault::stuckNotes) {
            // The stuck-notes fault skips only this release; controllers 120 and 123 and
            // effMainsChanged still silence everything.
            self.held[data1] = false;
        } else if (status == 0xB0 && (data1 == 120 || data1 == 123)) {
            for (auto& held : self.held) {
                held = false;
            }
        }
    }
}

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                               void* ptr, float opt) {
    Instrument& self = *instrumentOf(effect);
    switch (opcode) {
    case effClose:
        // Frees the AEffect as well, since it is a member, so the host must not use the pointer
        // after this call.
        delete &self;
        return 1;
    case effSetSampleRate:
        // The hang fault needs the low rates; a sound instrument keeps its rate when given an unusable one.
        if (self.fault == Fault::hangRate || (opt >= 1000.0f && opt <= 1e6f)) {
            self.sampleRate = opt;
        }
        return 0;
    case effMainsChanged:
        // Held notes are dropped on switching on, so the instrument starts silent; switching off
        // changes nothing.
        if (value) {
            for (auto& held : self.held) {
                held = false;
            }
            if (self.fault == Fault::locale) {
                // setlocale acts on the whole process, so the change reaches the host too.
                std::setlocale(LC_ALL, "C.UTF-8");
            }
        }
        return 0;
    case effGetParamName:
        // Room for eight characters and the terminator.
        std::snprintf(static_cast<char*>(ptr), 9, "P%d", index);
        return 0;
    case effGetParamDisplay:
    case effGetParamLabel:
    case effGetProgramName:
        static_cast<char*>(ptr)[0] = 0;
        return 0;
    case effGetChunk:
        if (self.fault == Fault::lostBlocks) {
            self.dropNextBlock = true;
        }
        // The four parameters fill the first 16 of the 64 bytes.
        std::memcpy(self.state, self.parameters, sizeof(float) * kParameters);
        *static_cast<void**>(ptr) = self.state;
        return kStateSize;
    case effSetChunk: {
        // Raised for sizes 1 to 63 only, so a full state still loads even with the fault.
        if (self.fault == Fault::chunkCrash && value > 0 && value < kStateSize) {
            std::raise(SIGSEGV);
        }
        const std::int32_t size = static_cast<std::int32_t>(value);
        // The host may pass back the pointer it got from effGetChunk; copying the buffer onto
        // itself is skipped.
        if (ptr && size > 0 && ptr != self.state) {
            // Longer data is cut to 64 bytes. Shorter data overwrites only the start: 8 bytes
            // replace the first two parameters, and the other two are then read from what the
            // buffer already held.
            std::memcpy(self.state, ptr, static_cast<std::size_t>(std::min(size, kStateSize)));
            for (int i = 0; i < kParameters; ++i) {
                float stored;
                std::memcpy(&stored, self.state + 4 * i, 4);
                self.parameters[i] = stored;
            }
        }
        return value;
    }
    case effProcessEvents:
        handleEvents(self, static_cast<const VstEvents*>(ptr));
        return 1;
    case effCanDo:
        return -1;
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &self.editorRect;
        return 1;
    case effEditOpen:
        return 1;
    default:
        return 0;
    }
}

void VSTCALLBACK process(AEffect* effect, float**, float** outputs, std::int32_t frames) {
    render(*instrumentOf(effect), outputs, frames, false);
}

void VSTCALLBACK processReplacing(AEffect* effect, float**, float** outputs, std::int32_t frames) {
    render(*instrumentOf(effect), outputs, frames, true);
}

void VSTCALLBACK setParameter(AEffect* effect, std::int32_t index, float value) {
    Instrument& self = *instrumentOf(effect);
    if (index >= 0 && index < kParameters) {
        // Stored as given, without clamping, so NaN and huge values reach render, where the
        // nan-parameter fault looks for them.
        self.parameters[index] = value;
    }
}

float VSTCALLBACK getParameter(AEffect* effect, std::int32_t index) {
    return index >= 0 && index < kParameters ? instrumentOf(effect)->parameters[index].load() : 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    // Refuses to load without a host callback or when the host reports version 0.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    Instrument* self = new Instrument;
    if (self->fault == Fault::threadLeak) {
        // Detached and never ending, so the thread outlives effClose; the loop is there because
        // pause returns after a handled signal.
        std::thread([] {
            for (;;) {
                ::pause();
            }
        }).detach();
    }
    AEffect& e = self->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = process;
    e.processReplacing = processReplacing;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numParams = kParameters;
    e.numInputs = 0;
    e.numOutputs = kOutputs;
    // An editor that draws nothing: enough for the host's editor checks to run.
    e.flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks;
    // The way back from the AEffect to the instrument: instrumentOf reads it in every callback, so
    // it must be set before the host makes its first call.
    e.object = self;
    e.uniqueID = fourCharacters("FLTY");
    e.version = 1;
    return &e;
}
