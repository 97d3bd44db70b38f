// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/lv2/Lv2RenderCommand.h"

#include "host/Environment.h"
#include "host/WavWriter.h"
#include "host/lv2/Lv2Instance.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace kuvaro::host {
namespace {

// Turns a command line into render options, then runs one offline render from start to end. The
// song is read before the plug-in is created; its messages then go block by block into the
// plug-in, and the separate output channels come back through one interleaved buffer into the WAV
// file. A failure reported through the fail helper prints one line to err and ends the run with
// status 1. The key below names the state property that carries the program, both in the restore
// before the render and in the save after it.
constexpr const char* kProgramKey = "urn:halvo:kuvaro#program";

} // namespace

bool parseLv2RenderOptions(int argc, char** argv, Lv2RenderOptions& options, std::string& error) {
    const auto own = [&](const std::string& arg, int& i, std::string& why) {
        // Only these two options belong to this command; NotASetting hands any other argument back
        // to the shared parser.
        if (arg != "--save-chunk" && arg != "--uri") {
            return SettingParse::NotASetting;
        }
        const char* value = optionValue(argc, argv, i, why);
        if (!value) {
            return SettingParse::Failed;
        }
        (arg == "--uri" ? options.uri : options.saveChunk) = value;
        return SettingParse::Taken;
    };
    return parseRenderLine(argc, argv, options, options.bundle, "BUNDLE", own, error);
}

int runLv2Render(const Lv2RenderOptions& options, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& message) {
        err << "kuvaro-lv2-host render: " << message << "\n";
        return 1;
    };
    RenderSong song;
    std::string error;
    if (!readRenderSong(options, kDefaultMaxSongSeconds, song, error)) {
        return fail(error);
    }
    if (!options.contentDir.empty()) {
        // The plug-in reads its content folder from here when it is created; the setting is not touched.
        setEnvironment("KUVARO_CONTENT_PATH", options.contentDir.c_str());
    }

    Lv2Instance plugin;
    Lv2Features features;
    features.maxBlockLength = options.blockSize;
    if (!plugin.create(options.bundle, options.uri, options.sampleRate, features)) {
        return fail(plugin.error());
    }
    // Restored before activate and the first run, so the program is in place from frame 0. An
    // empty chunk skips the restore and the plug-in keeps the state it was created with.
    if (!song.chunk.empty() && plugin.restore({{kProgramKey, LV2_ATOM__Chunk, song.chunk}}) != 0) {
        return fail("the plug-in did not restore the program as its state");
    }
    // Rendering to a file runs faster than real time: the plug-in may make a block wait for work it needs.
    plugin.setFreeWheeling(true);
    plugin.activate();

    const auto outputs = static_cast<int>(plugin.audioOutputs());
    WavWriter file;
    if (outputs == 0 || !file.open(options.out, static_cast<int>(std::lround(options.sampleRate)), outputs)) {
        return fail("cannot write " + options.out);
    }
    // Sized once for a full block and reused. The last block may fill only the front of it: 1200
    // frames in blocks of 512 run as 512, 512 and 176.
    std::vector<float> interleaved(static_cast<std::size_t>(options.blockSize) *
                                   static_cast<std::size_t>(outputs));
    std::vector<Lv2Event> events;
    std::size_t next = 0;
    bool written = true;
    // The transport plays from the song's start: a position goes with the first block and with each block
    // whose tempo differs from the last one told; in between the plug-in counts the frames on itself.
    float toldTempo = 0.0f;
    for (std::int64_t frame = 0; frame < song.totalFrames && written; frame += options.blockSize) {
        const int frames =
            static_cast<int>(std::min<std::int64_t>(options.blockSize, song.totalFrames - frame));
        events.clear();
        takeBlockMessages(song, next, frame, frames, options.sampleRate,
                          [&](const TimedMidiMessage& message, std::int64_t offset) {
                              events.push_back({offset, {message.bytes, message.bytes + 3}});
                          });
        // The tempo is read once per block, at its first frame, so with blocks of 512 a change at
        // frame 700 is told at frame 1024. setPosition applies to the next run and therefore has
        // to come before it.
        const SongPosition position = songPositionAt(options, song, frame);
        const auto tempo = static_cast<float>(position.bpm);
        if (frame == 0 || tempo != toldTempo) {
            plugin.setPosition(true, frame, tempo, position.beats);
            toldTempo = tempo;
        }
        plugin.run(static_cast<std::uint32_t>(frames), events);
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < outputs; ++c) {
                // Frame by frame, channels side by side: with 8 outputs, channel 3 of frame 2
                // lands at index 19.
                interleaved[static_cast<std::size_t>(i * outputs + c)] =
                    plugin.output(static_cast<std::uint32_t>(c))[i];
            }
        }
        written = file.write(interleaved.data(), frames);
    }
    plugin.deactivate();
    // close comes first in the condition so that it runs even after a failed write; the other
    // order would skip it.
    written = file.close() && written;
    if (!written) {
        return fail("cannot write " + options.out);
    }
    if (!options.saveChunk.empty()) {
        std::vector<StateProperty> state;
        if (!plugin.save(state)) {
            return fail(plugin.error());
        }
        // The state may hold other properties too; just the value bytes of this one go to the
        // file, without its key or type.
        const auto program = std::find_if(state.begin(), state.end(),
                                          [](const StateProperty& p) { return p.key == kProgramKey; });
        if (program == state.end()) {
            return fail("the plug-in's state holds no program");
        }
        std::ofstream saved(options.saveChunk, std::ios::binary | std::ios::trunc);
        saved.write(reinterpret_cast<const char*>(program->value.data()),
                    static_cast<std::streamsize>(program->value.size()));
        if (!saved) {
            return fail("cannot write " + options.saveChunk);
        }
    }
    out << "rendered " << static_cast<double>(song.totalFrames) / options.sampleRate << " s of "
        << options.midi << " through " << options.uri << " into " << options.out << "\n";
    return 0;
}

} // namespace kuvaro::host
