// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/RenderCommand.h"

#include "host/Environment.h"
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "host/WavWriter.h"
#include "platform/Registry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <vector>

namespace kuvaro::host {
namespace {

// Plays a MIDI song through a hosted VST 2 plug-in, block by block and without waiting for real
// time, into a float WAV file. Song and content folder are checked before the plug-in is created;
// it is then opened, given its rate, block size and program chunk, and resumed. In each block the
// due messages go first, then the transport is updated, then the audio is rendered, measured and
// written. The transport reaches the plug-in through the host state shared with the host callback.
// Output collects in a temporary file that takes the final name only after a complete write and a
// check for unexpected silence.
constexpr const char* kContentFileName = "KUVARO-DEMO.zbk";
// Both the most outputs a plug-in may have and the number of block buffers made.
constexpr int kOutputs = 8;
// Songs longer than this show a progress line on a terminal; it is redrawn at most this often.
constexpr double kProgressSongSeconds = 30.0;
constexpr double kProgressInterval = 0.25;

// The folder the plug-in will look in: as given, else its environment override, else its stored setting,
// else the plug-in's own folder.
std::string contentFolder(const RenderOptions& options) {
    if (!options.contentDir.empty()) {
        return options.contentDir;
    }
    // A variable that is set but empty counts as not set.
    if (const char* folder = std::getenv("KUVARO_CONTENT_PATH"); folder && *folder) {
        return folder;
    }
    char stored[kRegistryTextSize];
    if (readRegistryString("Software\\Drumbel\\KUVARO Demo\\", "ContentPath", stored)) {
        return stored;
    }
    // A plug-in given as a bare file name has no parent path, so the current folder is used.
    const std::filesystem::path beside = std::filesystem::path(options.plugin).parent_path();
    return beside.empty() ? std::string(".") : beside.string();
}

// An empty folder stays empty, since adding a separator would turn it into the root folder.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Full scale 1.0 is 0 dB and 0.5 is about -6.02 dB. Zero has no logarithm and is answered with
// minus infinity directly.
double decibels(float peak) {
    return peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY;
}

// What audioMasterGetTime answers while the song renders: a playing transport at the block's position, with
// its tempo. The answers stop when it goes.
class SongTransport {
public:
    SongTransport(HostState& state, double sampleRate) : state_(state) {
        state_.timeInfo = VstTimeInfo{};
        state_.timeInfo.sampleRate = sampleRate;
        state_.timeInfo.timeSigNumerator = 4;
        state_.timeInfo.timeSigDenominator = 4;
        // Set last, with release order, so that a reader that acquires the flag also sees the
        // fields filled in above.
        state_.transport.store(true, std::memory_order_release);
    }
    // Runs on every return after the transport is made, so an error exit also ends the answers.
    ~SongTransport() { state_.transport.store(false, std::memory_order_release); }
    SongTransport(const SongTransport&) = delete;
    SongTransport& operator=(const SongTransport&) = delete;

    // Called before the audio call of each block. Frame 0 also carries the changed flag, as that
    // is where the transport starts.
    void at(std::int64_t frame, double bpm) {
        VstTimeInfo& info = state_.timeInfo;
        info.flags = kVstTransportPlaying | kVstTempoValid | (frame == 0 ? kVstTransportChanged : 0);
        info.samplePos = static_cast<double>(frame);
        info.tempo = bpm;
    }

private:
    HostState& state_;
};

// The host's event list for one block: VstEvents with room for every event pointer.
class BlockEvents {
public:
    // Keeps the capacity, so later blocks can reuse the memory.
    void clear() { midi_.clear(); }
    void add(const TimedMidiMessage& message, std::int32_t deltaFrames) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = deltaFrames;
        // A channel message has at most three bytes; the fourth stays zero from the initialisation
        // above.
        std::memcpy(event.midiData, message.bytes, 3);
        midi_.push_back(event);
    }
    bool empty() const { return midi_.empty(); }
    // Call this after the block's last add: the list points into midi_, and growth there may move
    // the events. It stays valid until the next add, clear or list.
    VstEvents* list() {
        storage_.assign(
            offsetof(VstEvents, events) + std::max<std::size_t>(midi_.size(), 2) * sizeof(VstEvent*), 0);
        VstEvents* events = reinterpret_cast<VstEvents*>(storage_.data());
        events->numEvents = static_cast<std::int32_t>(midi_.size());
        for (std::size_t i = 0; i < midi_.size(); ++i) {
            events->events[i] = reinterpret_cast<VstEvent*>(&midi_[i]);
        }
        return events;
    }

private:
    std::vector<VstMidiEvent> midi_;
    std::vector<VstIntPtr> storage_; // pointer-aligned
    static_assert(sizeof(VstIntPtr) == sizeof(void*));
};

} // namespace

bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error) {
    // Handles the two options that belong to this command alone and returns NotASetting for any
    // other, leaving those to parseRenderLine.
    const auto own = [&](const std::string& arg, int& i, std::string& why) {
        if (arg != "--max-length" && arg != "--outputs") {
            return SettingParse::NotASetting;
        }
        const char* text = optionValue(argc, argv, i, why);
        double number = 0.0;
        if (!text) {
            return SettingParse::Failed;
        }
        if (arg == "--max-length") {
            if (!parseNumber(text, 1, kMaxSongSecondsLimit, number)) {
                why = "--max-length takes 1 to " +
                      std::to_string(static_cast<long long>(kMaxSongSecondsLimit)) + " seconds";
                return SettingParse::Failed;
            }
            options.maxSeconds = number;
        } else if (std::strcmp(text, "8") == 0 || std::strcmp(text, "mix") == 0) {
            options.mixdown = std::strcmp(text, "mix") == 0;
        } else {
            why = "--outputs takes 8 or mix";
            return SettingParse::Failed;
        }
        return SettingParse::Taken;
    };
    return parseRenderLine(argc, argv, options, options.plugin, "PLUGIN", own, error);
}

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    // Prints the message and yields exit status 1, so each failure is a single return.
    const auto fail = [&](const std::string& message) {
        err << "kuvaro-host render: " << message << "\n";
        return 1;
    };

    RenderSong song;
    std::string error;
    if (!readRenderSong(options, options.maxSeconds, song, error)) {
        return fail(error);
    }
    const std::vector<TimedMidiMessage>& messages = song.messages;
    const std::int64_t totalFrames = song.totalFrames;
    // A note-on with velocity 0 is a note-off by MIDI convention, so 90 3C 00 does not count as a
    // note. The answer decides later whether silence is an error.
    const bool hasNotes = std::any_of(messages.begin(), messages.end(), [](const TimedMidiMessage& m) {
        return (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
    });
    std::vector<unsigned char>& chunk = song.chunk;

    const std::string folder = withSeparator(contentFolder(options));
    const std::string contentFile = folder + kContentFileName;
    if (!std::filesystem::is_regular_file(contentFile)) {
        return fail("no content: " + contentFile +
                    " does not exist.\n  Pass --content DIR with the folder that holds " + kContentFileName +
                    " (the build writes the demo library to build/demo/).");
    }
    // The plug-in reads its content folder from here when it is created; the setting itself is not touched.
    setEnvironment("KUVARO_CONTENT_PATH", folder.c_str());

    HostState& state = hostState();
    // Filled in before the plug-in is created, because a plug-in may already question the host
    // from its entry point.
    state.sampleRate = static_cast<float>(options.sampleRate);
    state.blockSize = options.blockSize;
    HostedPlugin plugin;
    if (!plugin.create(options.plugin, hostCallback)) {
        return fail(plugin.error());
    }
    AEffect* effect = plugin.effect();
    // The upper bound protects the fixed set of buffers; the lower one ensures there is a stereo
    // pair.
    if (effect->numOutputs > kOutputs || effect->numOutputs < 2) {
        return fail("the plug-in has " + std::to_string(effect->numOutputs) +
                    " outputs; 2 to 8 are supported");
    }
    const int outputs = effect->numOutputs;
    plugin.open();
    // Rate and block size are set while the plug-in is still suspended, before resume, as VST 2
    // expects.
    plugin.setSampleRate(static_cast<float>(options.sampleRate));
    plugin.setBlockSize(options.blockSize);
    if (!chunk.empty()) {
        // Index 1 marks the chunk as a single program rather than a whole bank.
        plugin.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
    }
    plugin.resume();
    plugin.dispatch(effStartProcess);
    // The song plays from its start: the plug-in sees a running transport at each block's position.
    SongTransport playing(state, options.sampleRate);

    const int fileChannels = options.mixdown ? 2 : outputs;

    const std::filesystem::path target(options.out);
    const std::string temporary = options.out + ".part";
    // Past the 4 GiB a RIFF file can hold, the writer makes its 64-bit successor.
    const bool large = WavWriter::needsRf64(static_cast<std::uint64_t>(totalFrames) *
                                            static_cast<std::uint64_t>(fileChannels) * sizeof(float));
    // Eight channels of 4-byte floats at 48000 Hz take 1536000 bytes a second, so 4 GiB is reached
    // after about 2796 seconds.
    WavWriter file;
    // The file is opened with a whole number of hertz, so a fractional rate is rounded here
    // although the plug-in gets it unrounded.
    if (!file.open(temporary, static_cast<int>(std::lround(options.sampleRate)), fileChannels)) {
        return fail("cannot write " + options.out);
    }

    std::vector<std::vector<float>> buffers(kOutputs,
                                            std::vector<float>(static_cast<std::size_t>(options.blockSize)));
    float* outputPointers[kOutputs];
    for (int i = 0; i < kOutputs; ++i) {
        outputPointers[i] = buffers[static_cast<std::size_t>(i)].data();
    }
    std::vector<float> interleaved(static_cast<std::size_t>(options.blockSize) *
                                   static_cast<std::size_t>(fileChannels));
    std::vector<float> peaks(static_cast<std::size_t>(outputs), 0.0f);
    BlockEvents blockEvents;
    std::size_t next = 0;
    bool written = true;

    const double songSeconds = static_cast<double>(totalFrames) / options.sampleRate;
    // Null for short songs and when the caller gave no stream; either way no progress is shown.
    std::ostream* progress = songSeconds > kProgressSongSeconds ? options.progress : nullptr;
    // The carriage return redraws the same line. Dividing by totalFrames is sound because progress
    // is only shown for songs above 30 seconds.
    const auto showProgress = [&](std::int64_t frame) {
        *progress << "\rrendering " << std::fixed << std::setprecision(1)
                  << static_cast<double>(frame) / options.sampleRate << " of " << songSeconds << " s ("
                  << frame * 100 / totalFrames << " %)" << std::flush;
    };
    const auto start = std::chrono::steady_clock::now();
    double shown = 0.0;
    for (std::int64_t frame = 0; frame < totalFrames && written; frame += options.blockSize) {
        if (progress) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (elapsed >= shown + kProgressInterval) {
                shown = elapsed;
                showProgress(frame);
            }
        }
        // The last block may be shorter: 1300 frames in blocks of 512 give 512, 512 and 276.
        const int frames = static_cast<int>(std::min<std::int64_t>(options.blockSize, totalFrames - frame));
        blockEvents.clear();
        takeBlockMessages(song, next, frame, frames, options.sampleRate,
                          [&](const TimedMidiMessage& message, std::int64_t offset) {
                              blockEvents.add(message, static_cast<std::int32_t>(offset));
                          });
        if (!blockEvents.empty()) {
            // Events must arrive before the audio call they belong to, as their offsets count from
            // the start of that block. blockEvents is left alone until the next block, so the
            // pointers hold during the call.
            plugin.dispatch(effProcessEvents, 0, 0, blockEvents.list());
        }
        // The tempo is taken at the block's first frame, so a change inside a block shows in the
        // transport from the next block on.
        playing.at(frame, songPositionAt(options, song, frame).bpm);
        if (effect->flags & effFlagsCanReplacing) {
            effect->processReplacing(effect, nullptr, outputPointers, frames);
        } else {
            // The older process call adds to its output buffers, so they must be cleared or the
            // previous block would be heard again. processReplacing overwrites them.
            for (auto& buffer : buffers) {
                std::fill(buffer.begin(), buffer.end(), 0.0f);
            }
            effect->process(effect, nullptr, outputPointers, frames);
        }
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < outputs; ++c) {
                // Peaks are taken per plug-in output before any mixing, so the reported figure is
                // not the level of the mixdown.
                peaks[static_cast<std::size_t>(c)] =
                    std::max(peaks[static_cast<std::size_t>(c)],
                             std::fabs(buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]));
            }
            float* row = &interleaved[static_cast<std::size_t>(i) * static_cast<std::size_t>(fileChannels)];
            if (options.mixdown) {
                row[0] = row[1] = 0.0f;
                for (int c = 0; c < outputs; ++c) {
                    // Even indexes go left and odd ones right, so outputs 1, 3, 5 and 7 form the
                    // left channel. The sum is not scaled and may exceed 1.0, which float samples
                    // can hold.
                    row[c & 1] += buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                }
            } else {
                for (int c = 0; c < outputs; ++c) {
                    row[c] = buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                }
            }
        }
        // A failed write ends the loop through its condition; the plug-in is still shut down
        // properly below.
        written = file.write(interleaved.data(), frames);
    }
    if (progress) {
        showProgress(totalFrames);
        *progress << "\n";
    }
    // Measured before the shutdown, so closing the plug-in and the file does not count towards the
    // speed.
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Undoes the start in reverse order: processing stops, then the plug-in is suspended, then
    // destroyed.
    plugin.dispatch(effStopProcess);
    plugin.suspend();
    plugin.destroy();
    // close() stands first so that it runs even after a failed write; its own result counts as
    // well.
    written = file.close() && written;

    std::error_code ignored;
    if (!written) {
        std::filesystem::remove(temporary, ignored);
        return fail("cannot write " + options.out);
    }
    const float peak = *std::max_element(peaks.begin(), peaks.end());
    // Only exact zero on every output counts as silence, and a song without notes may be silent.
    if (hasNotes && peak == 0.0f) {
        std::filesystem::remove(temporary, ignored);
        return fail(
            "the plug-in rendered only silence although the song plays notes: the program's slots name "
            "no sample of " +
            contentFile + " (give the matching --program)");
    }
    // The file is closed by now, and an earlier result under the target name stays in place until
    // this step. The error code is tested here, unlike after the removals.
    std::filesystem::rename(temporary, target, ignored);
    if (ignored) {
        std::filesystem::remove(temporary, ignored);
        return fail("cannot move the result to " + options.out);
    }

    const double seconds = static_cast<double>(totalFrames) / options.sampleRate;
    out << std::fixed << std::setprecision(2);
    out << "plug-in:   " << options.plugin << "\n"
        << "content:   " << contentFile << "\n"
        << "program:   "
        << (!options.program.empty() ? options.program + " (\"" + song.programName + "\")"
            : !options.chunk.empty() ? options.chunk + " (raw chunk)"
                                     : std::string("the plug-in's default"))
        << "\n"
        << "song:      " << options.midi << " (" << song.midi.tracks.size() << " tracks, " << messages.size()
        << " events)\n"
        << "rendered:  " << seconds << " s at " << options.sampleRate << " Hz in blocks of "
        << options.blockSize << " frames\n"
        << "output:    " << options.out << " (" << (options.mixdown ? "stereo mixdown" : "8 outputs")
        << ", 32-bit float" << (large ? ", RF64" : "") << ")\n"
        << "peak:      " << decibels(peak) << " dBFS (";
    // Shows the louder output of each pair, numbered from 1: index 2 prints as 3+4.
    for (int c = 0; c < outputs; c += 2) {
        out << (c ? ", " : "") << c + 1 << "+" << c + 2 << ": "
            << decibels(std::max(peaks[static_cast<std::size_t>(c)], peaks[static_cast<std::size_t>(c + 1)]));
    }
    out << ")\n"
        << "speed:     " << (wallSeconds > 0 ? seconds / wallSeconds : 0.0) << " x realtime\n";
    return 0;
}

} // namespace kuvaro::host
