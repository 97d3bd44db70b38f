// SPDX-License-Identifier: GPL-2.0-or-later
// The settings both render commands (the VST 2 host's and the LV2 host's) take on their command lines, and
// the song and program they read from them, so that both hosts play a song the same way.
// Threads: CT, the host's main thread.
#pragma once

#include "host/MidiFile.h"
#include "host/SongLength.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kuvaro::host {

struct RenderSettings {
    std::string midi;
    std::string out;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::string program;      // a program file (.fxp) to restore, or empty
    std::string chunk;        // a raw chunk file to restore, or empty
    std::string contentDir;   // the content folder, or empty for the plug-in's own setting
    double tailSeconds = 2.0; // rendered after the last MIDI event
    double tempo = 0.0;       // the tempo the transport reports, in BPM; 0 for the song's own tempo map
};

// Whether text is, as a whole, a finite number from low to high.
bool parseNumber(const char* text, double low, double high, double& value);

// The value after the option at argv[i], moving i to it; null with error set when the line ends first.
const char* optionValue(int argc, char** argv, int& i, std::string& error);

// What an option of one command's own did: taken (with its value, i moved past it), not one of its own, or
// refused (error says why).
enum class SettingParse { Taken, NotASetting, Failed };
using OwnOptions = std::function<SettingParse(const std::string& option, int& i, std::string& error)>;

// Reads a render command line: the shared settings, the options `own` takes, and one argument naming what
// renders (into target; `what` names it in messages). False with error saying what is wrong, missing or
// clashing.
bool parseRenderLine(int argc, char** argv, RenderSettings& settings, std::string& target, const char* what,
                     const OwnOptions& own, std::string& error);

// What a render plays: the song's messages in time order, the frames it lasts with its tail, and the program
// to restore (empty for the plug-in's default) with its name from a program file.
struct RenderSong {
    MidiSong midi;
    std::vector<TimedMidiMessage> messages;
    std::vector<TempoChange> tempoMap;
    std::int64_t totalFrames = 0;
    std::vector<unsigned char> chunk;
    std::string programName;
};

// Reads the song and the program the settings name. False with error naming the file and the fault: a MIDI
// file that is not one or lasts longer than maxSeconds, a program file that is not ours, an empty chunk file.
bool readRenderSong(const RenderSettings& settings, double maxSeconds, RenderSong& song, std::string& error);

// Where the playing transport a render reports stands at a frame of the song: its tempo (--tempo throughout,
// else the song's tempo map) and the quarter notes since the song's start.
struct SongPosition {
    double bpm = 120.0;
    double beats = 0.0;
};
SongPosition songPositionAt(const RenderSettings& settings, const RenderSong& song, std::int64_t frame);

// Calls add(message, offset) for each message from `next` on that falls before frame + frames, with its
// offset into the block (one whose frame has passed comes at the block's start), and moves next past them.
template <typename Add>
void takeBlockMessages(const RenderSong& song, std::size_t& next, std::int64_t frame, int frames,
                       double sampleRate, Add&& add) {
    for (; next < song.messages.size(); ++next) {
        const std::int64_t at = frameAt(song.messages[next].seconds, sampleRate);
        if (at >= frame + frames) {
            break;
        }
        add(song.messages[next], at > frame ? at - frame : std::int64_t{0});
    }
}

} // namespace kuvaro::host
