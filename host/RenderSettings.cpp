// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/RenderSettings.h"

#include "host/FileBytes.h"
#include "host/ProgramFileReader.h"
#include "record/PluginIdentity.h"

#include <cmath>
#include <cstdlib>

namespace kuvaro::host {

// Turns a render command line into settings, and those settings into the song, program and
// transport position a render works from. parseRenderLine offers each argument to the shared
// settings first, then to the calling command's own options, and takes what is left as the target.
// readRenderSong then reads the files those settings name, and songPositionAt answers for single
// frames from the result. Failures travel back as false or SettingParse::Failed with the message
// in error.
bool parseNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    // value is overwritten even when the text is refused, so parseRenderSetting parses into a
    // scratch number and copies it to a setting only on success.
    value = std::strtod(text, &end);
    // end == text means no digits were read, and a character left at end refuses text such as
    // "48k".
    return end != text && *end == 0 && std::isfinite(value) && value >= low && value <= high;
}

const char* optionValue(int argc, char** argv, int& i, std::string& error) {
    if (i + 1 >= argc) {
        error = std::string(argv[i]) + " needs a value";
        return nullptr;
    }
    // Moves the caller's i onto the value, so that the loop in parseRenderLine steps past both:
    // with an option at 2, i becomes 3 here and 4 at the next turn.
    return argv[++i];
}

namespace {

constexpr std::size_t kMaxChunkFile = 16u << 20;

SettingParse parseRenderSetting(int argc, char** argv, int& i, RenderSettings& settings, std::string& error) {
    const std::string arg = argv[i];
    std::string* text = arg == "--midi"      ? &settings.midi
                        : arg == "--out"     ? &settings.out
                        : arg == "--program" ? &settings.program
                        : arg == "--chunk"   ? &settings.chunk
                        : arg == "--content" ? &settings.contentDir
                                             : nullptr;
    // Decided before optionValue runs, so i has not moved when the argument goes on to the
    // command's own options. A new numeric option has to be listed here and also get a branch
    // below, or it would land in the final else and set the tail.
    if (!text && arg != "--rate" && arg != "--block" && arg != "--tail" && arg != "--tempo") {
        return SettingParse::NotASetting;
    }
    const char* value = optionValue(argc, argv, i, error);
    if (!value) {
        return SettingParse::Failed;
    }
    double number = 0.0;
    if (text) {
        *text = value;
    } else if (arg == "--rate") {
        if (!parseNumber(value, 8000, 384000, number)) {
            error = "--rate takes a sample rate in Hz between 8000 and 384000";
            return SettingParse::Failed;
        }
        settings.sampleRate = number;
    } else if (arg == "--block") {
        // The floor test refuses fractions: 512.5 fails while 512.0 passes, so the cast to int
        // loses nothing.
        if (!parseNumber(value, 1, 8192, number) || number != std::floor(number)) {
            error = "--block takes a block size of 1 to 8192 frames";
            return SettingParse::Failed;
        }
        settings.blockSize = static_cast<int>(number);
    } else if (arg == "--tempo") {
        // The lower bound of 10 keeps 0 out of reach of the command line; 0 stays the default that
        // selects the song's own tempo map.
        if (!parseNumber(value, 10, 1000, number)) {
            error = "--tempo takes a tempo of 10 to 1000 BPM";
            return SettingParse::Failed;
        }
        settings.tempo = number;
    } else {
        if (!parseNumber(value, 0, 600, number)) {
            error = "--tail takes 0 to 600 seconds";
            return SettingParse::Failed;
        }
        settings.tailSeconds = number;
    }
    return SettingParse::Taken;
}

bool checkRenderSettings(const RenderSettings& settings, const std::string& target, const char* what,
                         std::string& error) {
    // An empty string stands for a missing setting, so an option given with an empty value is
    // reported as missing too. This runs once the whole line is read, since the options may come
    // in any order.
    if (target.empty() || settings.midi.empty() || settings.out.empty()) {
        error = std::string("render needs ") + what + ", --midi SONG.mid and --out OUT.wav";
        return false;
    }
    if (!settings.program.empty() && !settings.chunk.empty()) {
        error = "give either --program or --chunk, not both";
        return false;
    }
    return true;
}

} // namespace

bool parseRenderLine(int argc, char** argv, RenderSettings& settings, std::string& target, const char* what,
                     const OwnOptions& own, std::string& error) {
    for (int i = 0; i < argc; ++i) {
        // Copied before parsing because parseRenderSetting may move i to the option's value.
        const std::string arg = argv[i];
        SettingParse parsed = parseRenderSetting(argc, argv, i, settings, error);
        if (parsed == SettingParse::NotASetting) {
            parsed = own(arg, i, error);
        }
        if (parsed == SettingParse::Failed) {
            return false;
        }
        if (parsed == SettingParse::Taken) {
            continue;
        }
        if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        }
        if (!target.empty()) {
            error = "unexpected argument " + arg;
            return false;
        }
        target = arg;
    }
    return checkRenderSettings(settings, target, what, error);
}

bool readRenderSong(const RenderSettings& settings, double maxSeconds, RenderSong& song, std::string& error) {
    if (!readMidiFile(settings.midi, song.midi, error)) {
        return false;
    }
    song.messages = scheduleMidiSong(song.midi);
    song.tempoMap = songTempoMap(song.midi);
    // The length is checked before any program file is opened, so a song that is too long fails
    // first.
    if (!songFrames(song.messages, settings.tailSeconds, settings.sampleRate, maxSeconds, song.totalFrames,
                    error)) {
        error = settings.midi + ": " + error;
        return false;
    }
    if (!settings.program.empty()) {
        ProgramFileChunk program;
        if (!readProgramFileChunk(settings.program, program, error)) {
            return false;
        }
        // Checked before the chunk is taken over, so a program of another plug-in leaves
        // song.chunk untouched.
        if (program.pluginId != kUniqueId) {
            error = settings.program + " is a program file of another plug-in";
            return false;
        }
        song.chunk = std::move(program.chunk);
        song.programName = program.programName;
    } else if (!settings.chunk.empty()) {
        if (!readWholeFile(settings.chunk, kMaxChunkFile, song.chunk, error)) {
            return false;
        }
        // An empty song.chunk means the plug-in's default program, so an empty file would
        // otherwise render that default without a word.
        if (song.chunk.empty()) {
            error = settings.chunk + " is empty: it carries no program to restore";
            return false;
        }
    }
    return true;
}

SongPosition songPositionAt(const RenderSettings& settings, const RenderSong& song, std::int64_t frame) {
    const double seconds = static_cast<double>(frame) / settings.sampleRate;
    // A fixed tempo changes only what the transport reports; the messages keep the times
    // scheduleMidiSong gave them. At 120 BPM and 44100 Hz, frame 66150 is 1.5 seconds and so 3
    // beats.
    if (settings.tempo > 0.0) {
        return {settings.tempo, seconds * settings.tempo / 60.0};
    }
    return {tempoAt(song.tempoMap, seconds), beatsAt(song.tempoMap, seconds)};
}

} // namespace kuvaro::host
