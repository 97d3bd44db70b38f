// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/lv2/Lv2RenderCommand.h"

#include "host/Environment.h"
#include "host/FileBytes.h"
#include "host/MidiFile.h"
#include "host/ProgramFileReader.h"
#include "host/SongLength.h"
#include "host/WavWriter.h"
#include "host/lv2/Lv2Instance.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace kuvaro::host {
namespace {

constexpr std::size_t kMaxChunkFile = 16u << 20;
constexpr const char* kProgramKey = "urn:halvo:kuvaro#program";

bool parseNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value) && value >= low && value <= high;
}

} // namespace

bool parseLv2RenderOptions(int argc, char** argv, Lv2RenderOptions& options, std::string& error) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        std::string* text = arg == "--midi"         ? &options.midi
                            : arg == "--out"        ? &options.out
                            : arg == "--program"    ? &options.program
                            : arg == "--chunk"      ? &options.chunk
                            : arg == "--content"    ? &options.contentDir
                            : arg == "--save-chunk" ? &options.saveChunk
                            : arg == "--uri"        ? &options.uri
                                                    : nullptr;
        double number = 0.0;
        if (text) {
            const char* given = value("a value");
            if (!given) {
                return false;
            }
            *text = given;
        } else if (arg == "--rate" || arg == "--block" || arg == "--tail") {
            const char* given = value("a number");
            const double low = arg == "--rate" ? 8000.0 : arg == "--block" ? 1.0 : 0.0;
            const double high = arg == "--rate" ? 384000.0 : arg == "--block" ? 8192.0 : 60.0;
            if (!given || !parseNumber(given, low, high, number)) {
                error = error.empty() ? arg + " takes a number from " + std::to_string(low) + " to " +
                                            std::to_string(high)
                                      : error;
                return false;
            }
            if (arg == "--rate") {
                options.sampleRate = number;
            } else if (arg == "--block") {
                options.blockSize = static_cast<int>(number);
            } else {
                options.tailSeconds = number;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.bundle.empty()) {
            options.bundle = arg;
        } else {
            error = "unexpected argument " + arg;
            return false;
        }
    }
    if (options.bundle.empty() || options.midi.empty() || options.out.empty()) {
        error = "render needs BUNDLE, --midi SONG.mid and --out OUT.wav";
        return false;
    }
    return true;
}

int runLv2Render(const Lv2RenderOptions& options, std::ostream& out, std::ostream& err) {
    const auto fail = [&](const std::string& message) {
        err << "kuvaro-lv2-host render: " << message << "\n";
        return 1;
    };
    MidiSong song;
    std::string error;
    if (!readMidiFile(options.midi, song, error)) {
        return fail(error);
    }
    const std::vector<TimedMidiMessage> messages = scheduleMidiSong(song);
    std::int64_t totalFrames = 0;
    if (!songFrames(messages, options.tailSeconds, options.sampleRate, kDefaultMaxSongSeconds, totalFrames,
                    error)) {
        return fail(options.midi + ": " + error);
    }
    std::vector<unsigned char> chunk;
    if (!options.program.empty()) {
        ProgramFileChunk program;
        if (!readProgramFileChunk(options.program, program, error)) {
            return fail(error);
        }
        chunk = std::move(program.chunk);
    } else if (!options.chunk.empty() && !readWholeFile(options.chunk, kMaxChunkFile, chunk, error)) {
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
    if (!chunk.empty() && plugin.restore({{kProgramKey, LV2_ATOM__Chunk, chunk}}) != 0) {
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
    std::vector<float> interleaved(static_cast<std::size_t>(options.blockSize) *
                                   static_cast<std::size_t>(outputs));
    std::vector<Lv2Event> events;
    std::size_t next = 0;
    bool written = true;
    for (std::int64_t frame = 0; frame < totalFrames && written; frame += options.blockSize) {
        const int frames = static_cast<int>(std::min<std::int64_t>(options.blockSize, totalFrames - frame));
        events.clear();
        for (; next < messages.size(); ++next) {
            const std::int64_t at = frameAt(messages[next].seconds, options.sampleRate);
            if (at >= frame + frames) {
                break;
            }
            events.push_back(
                {std::max<std::int64_t>(at - frame, 0), {messages[next].bytes, messages[next].bytes + 3}});
        }
        plugin.run(static_cast<std::uint32_t>(frames), events);
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < outputs; ++c) {
                interleaved[static_cast<std::size_t>(i * outputs + c)] =
                    plugin.output(static_cast<std::uint32_t>(c))[i];
            }
        }
        written = file.write(interleaved.data(), frames);
    }
    plugin.deactivate();
    written = file.close() && written;
    if (!written) {
        return fail("cannot write " + options.out);
    }
    if (!options.saveChunk.empty()) {
        std::vector<StateProperty> state;
        if (!plugin.save(state)) {
            return fail(plugin.error());
        }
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
    out << "rendered " << static_cast<double>(totalFrames) / options.sampleRate << " s of " << options.midi
        << " through " << options.uri << " into " << options.out << "\n";
    return 0;
}

} // namespace kuvaro::host
