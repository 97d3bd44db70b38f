// SPDX-License-Identifier: GPL-2.0-or-later
// The two front doors of the instrument side by side: the VST 2 plug-in (KUVARO.so, through our VST 2 host)
// and the LV2 plug-in (KUVARO.lv2, through our LV2 host), made alike with the demo content and driven with
// the same blocks and MIDI, so that a test can ask for the same samples and the same state from both.
// Threads: the calling thread is both plug-ins' only thread.
#pragma once

#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "host/ProgramFileReader.h"
#include "host/lv2/Lv2Instance.h"
#include "record/ProgramExtension.h"
#include "support/OneMidiEvent.h"
#include "support/TempFolder.h"

#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::test {

inline constexpr const char* kProgramKey = "urn:halvo:kuvaro#program";
inline constexpr const char* kProgramNameKey = "urn:halvo:kuvaro#programName";

// The chunk of the demo song's program file.
inline std::vector<unsigned char> demoSongChunk() {
    host::ProgramFileChunk program;
    std::string error;
    host::readProgramFileChunk(std::string(KUVARO_DEMO_DIR) + "/demo-song.fxp", program, error);
    // The state the plug-in keeps of it: the program, then the extension with Host tempo off.
    const ProgramExtension extension = makeProgramExtension(false);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&extension);
    program.chunk.insert(program.chunk.end(), bytes, bytes + sizeof extension);
    return program.chunk;
}

// The conversions of the demo song's slots, kept for the whole program: each pair of plug-ins would convert
// them twice again otherwise. The first plug-in of a run converts, the others read what it kept.
inline const TempFolder& conversionCache() {
    static const TempFolder folder;
    return folder;
}

// Every test's environment: the demo content, a settings folder of its own, the program's conversion cache
// and no display (no error box).
class FormatEnvironment {
public:
    FormatEnvironment()
        : content_("KUVARO_CONTENT_PATH", KUVARO_DEMO_DIR),
          config_("XDG_CONFIG_HOME", settings_.path().string()),
          cacheHome_("XDG_CACHE_HOME", conversionCache().path().string()), cache_("KUVARO_CACHE", "on"),
          display_("DISPLAY") {}

private:
    TempFolder settings_;
    ScopedEnvironment content_;
    ScopedEnvironment config_;
    ScopedEnvironment cacheHome_;
    ScopedEnvironment cache_;
    ScopedEnvironment display_;
};

struct TimedBytes {
    std::int64_t frame;
    std::vector<unsigned char> bytes;
};

class FormatPair {
public:
    // Both plug-ins at `rate`, each restored with `chunk` (none when empty) before it is resumed.
    bool create(double rate, const std::vector<unsigned char>& chunk, std::string& error,
                const host::Lv2Features& features = {}) {
        host::hostState().sampleRate = static_cast<float>(rate);
        if (!vst.create(KUVARO_PLUGIN_PATH, host::hostCallback)) {
            error = vst.error();
            return false;
        }
        vst.open();
        vst.setSampleRate(static_cast<float>(rate));
        vst.setBlockSize(8192);
        if (!lv2.create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", rate, features)) {
            error = lv2.error();
            return false;
        }
        if (!chunk.empty()) {
            vst.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()),
                         const_cast<unsigned char*>(chunk.data()));
            if (lv2.restore({{kProgramKey, LV2_ATOM__Chunk, chunk}}) != 0) {
                error = "the LV2 plug-in refused the chunk";
                return false;
            }
        }
        vst.resume();
        lv2.activate();
        return true;
    }
    ~FormatPair() {
        if (vst.effect()) {
            vst.suspend();
            vst.destroy();
        }
    }

    // One block through both: the events (VST 2 deltaFrames, LV2 event frames), then the outputs. True when
    // every output sample is the same in both; `heard` is raised when the VST 2 block is not silent.
    bool block(std::uint32_t frames, const std::vector<TimedBytes>& events, bool& heard) {
        for (const TimedBytes& event : events) {
            OneMidiEvent one(event.bytes[0], event.bytes.size() > 1 ? event.bytes[1] : 0,
                             event.bytes.size() > 2 ? event.bytes[2] : 0,
                             static_cast<std::int32_t>(event.frame));
            vst.dispatch(effProcessEvents, 0, 0, one.list());
        }
        std::vector<host::Lv2Event> lv2Events;
        for (const TimedBytes& event : events) {
            lv2Events.push_back({event.frame, event.bytes});
        }
        buffers_.assign(8, std::vector<float>(std::max<std::uint32_t>(frames, 1), 0.0f));
        float* pointers[8];
        for (int i = 0; i < 8; ++i) {
            pointers[i] = buffers_[static_cast<std::size_t>(i)].data();
        }
        vst.effect()->processReplacing(vst.effect(), nullptr, pointers, static_cast<std::int32_t>(frames));
        lv2.run(frames, lv2Events);
        bool same = true;
        for (std::uint32_t c = 0; c < 8; ++c) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float a = buffers_[c][i];
                const float b = lv2.output(c)[i];
                heard = heard || a != 0.0f;
                same = same && std::memcmp(&a, &b, sizeof a) == 0;
            }
        }
        return same;
    }

    std::vector<unsigned char> vstChunk() const {
        void* data = nullptr;
        const auto size = vst.dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return size > 0 && bytes ? std::vector<unsigned char>(bytes, bytes + size)
                                 : std::vector<unsigned char>();
    }

    std::vector<unsigned char> lv2Chunk() {
        std::vector<host::StateProperty> state;
        lv2.save(state);
        for (const host::StateProperty& property : state) {
            if (property.key == kProgramKey) {
                return property.value;
            }
        }
        return {};
    }

    host::HostedPlugin vst;
    host::Lv2Instance lv2;

private:
    std::vector<std::vector<float>> buffers_;
};

} // namespace kuvaro::test
