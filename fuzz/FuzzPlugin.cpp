// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/FuzzPlugin.h"

#include "content/ZbkWriter.h"
#include "formats/vst2/PluginEntry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kuvaro::fuzz {
namespace {

// Hosts the plug-in inside the fuzz process: it writes a small content library, points the
// environment at it, then creates instances that call back into a minimal host. The first instance
// triggers the folder's creation, and later ones reuse it. All instances share one host time
// pointer and one set of output buffers, so blocks must be rendered one at a time. Each rendered
// block is scanned before the next can overwrite it.
const VstTimeInfo* hostTime = nullptr;

VstIntPtr VSTCALLBACK fuzzHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    if (opcode == audioMasterGetTime) {
        return reinterpret_cast<VstIntPtr>(hostTime);
    }
    // Zero answers every other request, so the plug-in sees a host that offers nothing beyond
    // version and time.
    return opcode == audioMasterVersion ? 2400 : 0;
}

std::vector<std::int16_t> wave(int frames, int period) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // A rising sawtooth that stays within 16 bits: with period 50 it climbs in steps of 1200
        // from -30000 to 28800, then restarts.
        values[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>((i % period) * 60000 / period - 30000);
    }
    return values;
}

std::string makeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kuvaro-fuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern is the real folder name from here on.
    if (!::mkdtemp(pattern.data())) {
        std::abort();
    }
    ZbkWriter writer;
    const int category = writer.addCategory("Fuzz");
    const int sub = writer.addSubCategory(category, "Loops");
    ZbkSampleInfo info;
    info.name = "Stereo";
    writer.addSample(category, sub, info, {wave(3000, 50), wave(3000, 70)});
    info.name = "Mono";
    info.tempo = 90.0f;
    writer.addSample(category, sub, info, {wave(2000, 30)});
    // The same info is reused, so this sample also keeps the tempo of 90 set for the one before.
    info.name = "Scrambled";
    info.scrambled = true;
    info.sampleRate = 22050;
    writer.addSample(category, sub, info, {wave(1500, 40), wave(1500, 20)});
    if (!writer.write(pattern + "/KUVARO-DEMO.zbk")) {
        std::abort();
    }
    std::filesystem::create_directories(pattern + "/config");
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    ::setenv("KUVARO_CONTENT_PATH", (pattern + "/").c_str(), 1);
    // Each input converts afresh, and nothing reaches the user's cache folder.
    ::setenv("KUVARO_CACHE", "off", 1);
    ::unsetenv("DISPLAY");
    return pattern;
}

// Room for 4096 frames per output; renderChecked passes frames on unchecked, so callers must keep
// within that.
float buffers[8][4096];
float* outputs[8] = {buffers[0], buffers[1], buffers[2], buffers[3],
                     buffers[4], buffers[5], buffers[6], buffers[7]};

} // namespace

const std::string& fuzzFolder() {
    static const std::string folder = makeFolder();
    return folder;
}

void setHostTime(const VstTimeInfo* time) {
    hostTime = time;
}

AEffect* createEffect() {
    // Runs first so that the library and the environment variables are in place before the
    // instance exists.
    fuzzFolder();
    AEffect* effect = kuvaro::createEffect(fuzzHost);
    if (effect) {
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    }
    return effect;
}

void closeEffect(AEffect* effect) {
    if (effect) {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

AEffect* sharedResumedEffect() {
    // Built once, on the first call, and not closed here; callers must not close it, since later
    // calls return the same pointer.
    static AEffect* const effect = [] {
        AEffect* created = createEffect();
        if (!created) {
            std::abort();
        }
        created->dispatcher(created, effMainsChanged, 0, 1, nullptr, 0.0f);
        return created;
    }();
    return effect;
}

void renderChecked(AEffect* effect, VstEvents* events, std::int32_t frames) {
    // Events go in ahead of the audio call because their deltaFrames count from the start of the
    // block that follows.
    if (events) {
        effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0.0f);
    }
    effect->processReplacing(effect, nullptr, outputs, frames);
    for (int o = 0; o < effect->numOutputs && o < 8; ++o) {
        for (std::int32_t i = 0; i < frames; ++i) {
            const float v = buffers[o][i];
            // NaN needs the isfinite test, as comparing it with 100 is false and would let it
            // pass.
            if (!std::isfinite(v) || std::fabs(v) > 100.0f) {
                std::fprintf(stderr, "bad output %g at output %d frame %d\n", static_cast<double>(v), o, i);
                std::abort();
            }
        }
    }
}

void playAllSlots(AEffect* effect) {
    VstMidiEvent notes[48];
    // Repeats the leading fields of VstEvents with room for 48 pointers, so that it can be cast to
    // that type.
    struct {
        std::int32_t numEvents;
        VstIntPtr reserved;
        VstEvent* events[48];
    } list{48, 0, {}};
    // Notes 36 to 83 start 5 frames apart, the last at frame 235, so all fall inside the first
    // block of 512.
    for (int i = 0; i < 48; ++i) {
        notes[i] = VstMidiEvent{};
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i * 5;
        notes[i].midiData[0] = static_cast<char>(0x90);
        notes[i].midiData[1] = static_cast<char>(36 + i);
        notes[i].midiData[2] = 100;
        list.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    renderChecked(effect, reinterpret_cast<VstEvents*>(&list), 512);
    // A second block without new events checks the notes as they sound on.
    renderChecked(effect, nullptr, 512);
}

} // namespace kuvaro::fuzz
