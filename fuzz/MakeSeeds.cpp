// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed corpus of every fuzz target: small valid inputs of each format and a few near misses, so
// that the fuzzers start from inputs that reach deep into the code.
#include "content/ZbkWriter.h"
#include "record/Program.h"
#include "record/ProgramFile.h"
#include "vst/VstTypes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each function below builds whole inputs in memory and passes them to write, which puts them in a
// folder per target below `output`. main sets `output` before it calls any of them, because every
// path is resolved against it. Near misses are mostly made by copying a valid input and then
// cutting it or changing a byte, so they stay valid up to that point. Structures such as the
// program and the MIDI events are copied byte for byte from memory, so those seeds follow the
// layout and byte order of the machine that runs this.
std::filesystem::path output;

// A file of the same name is truncated and replaced, so a second run refreshes the corpus, but
// seeds that are no longer generated stay in the folder. The stream is a temporary, so the file is
// closed before write returns.
void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::filesystem::path folder = output / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A rising sawtooth that starts at -30000. The remainder keeps values between -30000 and 29999 for
// a step that is not negative, within 16 bits: ramp(64, 7) ends at 63 * 7 - 30000 = -29559.
std::vector<std::int16_t> ramp(int frames, int step) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * step) % 60000 - 30000);
    }
    return values;
}

void zbkSeeds() {
    kuvaro::ZbkWriter empty;
    write("zbk_reader", "empty-library", empty.bytes());
    kuvaro::ZbkWriter small;
    const int category = small.addCategory("Drums");
    const int sub = small.addSubCategory(category, "Loops");
    kuvaro::ZbkSampleInfo info;
    info.name = "Mono";
    small.addSample(category, sub, info, {ramp(64, 7)});
    // The writer goes on being filled after this snapshot, so the order of additions and calls to
    // bytes() decides what each seed holds.
    write("zbk_reader", "one-mono-sample", small.bytes());
    // info is reused: fields not set again here keep their values from the mono sample.
    info.name = "Stereo scrambled";
    info.scrambled = true;
    // One ramp for each channel, with different steps, so the two channels hold different data.
    small.addSample(category, sub, info, {ramp(40, 3), ramp(40, 5)});
    const int second = small.addCategory("Bass");
    // This subcategory gets no sample, so the full library also covers an empty one.
    small.addSubCategory(second, "Empty");
    const Bytes full = small.bytes();
    write("zbk_reader", "two-categories", full);
    // Both cuts are made from the finished library, so what remains still describes data that is
    // gone: here only the first 40 bytes are left, below only the last 30 are missing.
    write("zbk_reader", "truncated-directory", Bytes(full.begin(), full.begin() + 40));
    write("zbk_reader", "truncated-audio", Bytes(full.begin(), full.end() - 30));
}

// The program as a new plug-in holds it, with the first three slots holding the fuzz library's samples.
kuvaro::Program program() {
    kuvaro::Program p{};
    const float defaults[kuvaro::kParamsPerSlot] = {0, 1, 0, 0.8f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 5.0f / 7.0f, 0};
    for (int slot = 0; slot < kuvaro::kSlotCount; ++slot) {
        for (int n = 0; n < kuvaro::kParamsPerSlot; ++n) {
            // The values of all slots lie in one flat array, slot after slot: parameter n of slot
            // 2 is at 2 * kParamsPerSlot + n.
            p.values[slot * kuvaro::kParamsPerSlot + n] = defaults[n];
        }
        p.selections[slot] = kuvaro::emptySelection();
    }
    for (int slot = 0; slot < 3; ++slot) {
        // Slots 0, 1 and 2 take samples 0, 1 and 2 of the first subcategory; the other slots keep
        // the empty selection.
        p.selections[slot].category = 0;
        p.selections[slot].subCategory = 0;
        p.selections[slot].sample = static_cast<std::int8_t>(slot);
    }
    return p;
}

// Copies the object's memory as it is, which needs Program to be trivially copyable. When its
// layout changes, the seeds must be generated again.
Bytes bytesOf(const kuvaro::Program& p) {
    Bytes bytes(sizeof p);
    std::memcpy(bytes.data(), &p, sizeof p);
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> chunkSeeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    const kuvaro::Program plain = program();
    seeds.emplace_back("default", bytesOf(plain));
    kuvaro::Program filtered = plain;
    for (int slot = 0; slot < 3; ++slot) {
        filtered.values[slot * kuvaro::kParamsPerSlot + kuvaro::FltAc] = 1.0f;
        // The slots differ only in this value, 0, 1 and 2, so one seed covers three settings.
        filtered.values[slot * kuvaro::kParamsPerSlot + kuvaro::FltTp] = static_cast<float>(slot);
        filtered.values[slot * kuvaro::kParamsPerSlot + kuvaro::Reson] = 0.9f;
        filtered.values[slot * kuvaro::kParamsPerSlot + kuvaro::Rever] = 1.0f;
        filtered.values[slot * kuvaro::kParamsPerSlot + kuvaro::PbMde] = 1.0f;
    }
    seeds.emplace_back("filtered-reversed", bytesOf(filtered));
    kuvaro::Program prepared = plain;
    // Each of the three filled slots gets a different preparation: slot 0 a tempo, slot 1 a pitch
    // change, slot 2 a stretch mode with inverse pitch.
    prepared.selections[0].tempo = 60.0f;
    prepared.selections[1].transpose = 12;
    prepared.selections[1].fineTune = -50;
    prepared.selections[2].stretchMode = 3;
    prepared.selections[2].inversePitch = 1;
    seeds.emplace_back("prepared", bytesOf(prepared));
    const Bytes all = bytesOf(plain);
    seeds.emplace_back("prefix-100", Bytes(all.begin(), all.begin() + 100));
    // With the extension after the program: whole with Host tempo on, truncated, of another plug-in.
    Bytes extended = all;
    // Sixteen bytes: a four-letter tag, then three groups of four that read 1, 4 and 1 with the
    // low byte first.
    extended.insert(extended.end(), {'K', 'V', 'X', 'T', 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0});
    seeds.emplace_back("extension", extended);
    // Leaves 13 of the 16 bytes, so the cut falls inside the last group.
    seeds.emplace_back("extension-truncated", Bytes(extended.begin(), extended.end() - 3));
    Bytes foreign = extended;
    // all.size() is the index of the first byte after the program, the K of the tag; the rest of
    // the extension stays intact.
    foreign[all.size()] = 'Q';
    seeds.emplace_back("extension-foreign", foreign);
    return seeds;
}

// Writes each chunk twice, bare for set_chunk and behind a program file header for program_file.
// The header is made with the chunk's own size, so even a shortened chunk sits in a consistent
// file.
void programSeeds() {
    for (const auto& [name, chunk] : chunkSeeds()) {
        write("set_chunk", name, chunk);
        const kuvaro::ProgramFileHeader header =
            kuvaro::makeProgramFileHeader("Seed", static_cast<std::uint32_t>(chunk.size()));
        Bytes file(header.begin(), header.end());
        file.insert(file.end(), chunk.begin(), chunk.end());
        write("program_file", name + ".fxp", file);
        if (name == "default") {
            Bytes other = file;
            // In an .fxp header the plug-in's ID starts at byte 16, after four fields of four
            // bytes.
            other[16] = 'X';
            write("program_file", "another-plugin.fxp", other);
            // The header was made for the whole chunk, so it announces more data than the 100
            // bytes hold.
            write("program_file", "truncated.fxp", Bytes(file.begin(), file.begin() + 100));
        }
    }
}

void midiEventSeeds() {
    const auto block = [](std::uint16_t frames, const std::vector<std::array<unsigned char, 3>>& messages,
                          std::int32_t delta) {
        // The frame count goes low byte first, 512 as 0x00 0x02. The message count has one byte,
        // so a block can describe at most 255 messages.
        Bytes bytes = {static_cast<unsigned char>(frames & 0xFF), static_cast<unsigned char>(frames >> 8),
                       static_cast<unsigned char>(messages.size())};
        for (const auto& message : messages) {
            // Starts from zero, so the fields not set below have a defined value in the seed.
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof event;
            event.deltaFrames = delta;
            std::memcpy(event.midiData, message.data(), 3);
            const auto* raw = reinterpret_cast<const unsigned char*>(&event);
            bytes.insert(bytes.end(), raw, raw + sizeof event);
        }
        return bytes;
    };
    Bytes notes = block(512, {{0x90, 36, 100}, {0x90, 37, 80}, {0x90, 38, 127}}, 10);
    // Two ways to end a note: a note-off for 36, and for 37 a note-on with velocity 0, which MIDI
    // treats as a note-off. Note 38 gets neither and is still held at the end.
    const Bytes off = block(512, {{0x80, 36, 0}, {0x90, 37, 0}}, 100);
    notes.insert(notes.end(), off.begin(), off.end());
    write("midi_events", "notes", notes);
    // The note comes first, so the controller changes arrive while it is held.
    write(
        "midi_events", "controllers",
        block(
            256,
            {{0x90, 36, 100}, {0xB0, 7, 64}, {0xB0, 16, 127}, {0xB0, 17, 0}, {0xB0, 74, 10}, {0xB0, 71, 127}},
            0));
    // Controller 121 resets all controllers and 123 ends all notes. A program change has only one
    // data byte, so its third byte is padding.
    write("midi_events", "resets",
          block(128, {{0x90, 38, 100}, {0xB0, 121, 0}, {0xB0, 123, 0}, {0xC0, 0, 0}}, 5));
    // The events are placed at frame 5000 of a block of only 64. The bend is the highest possible,
    // 0x7F 0x7F or 16383.
    write("midi_events", "bend-and-late", block(64, {{0xE0, 0x7F, 0x7F}, {0x90, 36, 1}}, 5000));
}

// Blocks for host_time: frames (2 bytes), the answer's kind (1), a note (1) and its frame (2), the flags (4),
// the sample position and the tempo (8 each).
void hostTimeSeeds() {
    const auto block = [](std::uint16_t frames, unsigned char answer, unsigned char note, std::uint16_t at,
                          std::int32_t flags, double position, double tempo) {
        Bytes bytes = {
            static_cast<unsigned char>(frames & 0xFF), static_cast<unsigned char>(frames >> 8), answer, note,
            static_cast<unsigned char>(at & 0xFF),     static_cast<unsigned char>(at >> 8)};
        const auto append = [&](const void* value, std::size_t size) {
            const auto* raw = static_cast<const unsigned char*>(value);
            bytes.insert(bytes.end(), raw, raw + size);
        };
        // Appended in the machine's byte order; with the six bytes before them a block comes to 26
        // bytes.
        append(&flags, sizeof flags);
        append(&position, sizeof position);
        append(&tempo, sizeof tempo);
        return bytes;
    };
    const std::int32_t playing = kVstTransportPlaying | kVstTempoValid;
    Bytes song;
    for (int b = 0; b < 8; ++b) {
        // Positions advance by exactly one block, 0, 512, 1024 and so on, as in unbroken playback.
        // The note's frame reaches 7 * 37 = 259 at most and so stays inside the block.
        const Bytes next = block(512, 1, static_cast<unsigned char>(b), static_cast<std::uint16_t>(b * 37),
                                 playing, 512.0 * b, 120.0);
        song.insert(song.end(), next.begin(), next.end());
    }
    write("host_time", "playing", song);
    Bytes bad;
    for (const double position : {-1.0, std::nan(""), 1e300, -1e300, 4.5e15}) {
        // The flags still declare the tempo valid although it is NaN. Of the positions, 1e300 and
        // -1e300 do not fit a 64-bit integer, and near 4.5e15 a double still resolves half a
        // sample. Frame 99 is the last of the block.
        const Bytes next = block(100, 1, 60, 99, playing, position, std::nan(""));
        bad.insert(bad.end(), next.begin(), next.end());
    }
    const Bytes none = block(64, 0, 61, 0, 0, 0.0, 0.0);
    bad.insert(bad.end(), none.begin(), none.end());
    write("host_time", "bad-positions", bad);
}

void midiFileSeeds() {
    // MIDI files store numbers with the high byte first, whatever the machine's order.
    const auto be32 = [](Bytes& b, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<unsigned char>(v >> shift));
        }
    };
    // Puts a 14-byte header before the tracks and takes each track's length from its data, so the
    // chunk sizes agree. The track count is written as one byte, which limits it to 255.
    const auto file = [&](int format, const std::vector<Bytes>& tracks, int division = 480) {
        Bytes b = text("MThd");
        be32(b, 6);
        b.insert(b.end(),
                 {0, static_cast<unsigned char>(format), 0, static_cast<unsigned char>(tracks.size()),
                  static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)});
        for (const Bytes& track : tracks) {
            const Bytes name = text("MTrk");
            b.insert(b.end(), name.begin(), name.end());
            be32(b, static_cast<std::uint32_t>(track.size()));
            b.insert(b.end(), track.begin(), track.end());
        }
        return b;
    };
    // 0x07A120 is 500000 microseconds a quarter note, 120 BPM; an end-of-track event follows.
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
    // Note on, running status note off, a two-byte variable length delta.
    const Bytes notes = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x3C, 0x00, 0x00, 0xB0, 0x07, 0x40,
                         0x00, 0xC0, 0x00, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::pair<std::string, Bytes>> files;
    files.emplace_back("format0", file(0, {notes}));
    files.emplace_back("format1-tempo", file(1, {tempo, notes}));
    Bytes smpte = file(0, {notes});
    // Bytes 12 and 13 hold the division. A negative high byte, here -25, selects SMPTE time; with
    // 40 ticks a frame, one tick is 1 ms whatever the tempo.
    smpte[12] = 0xE7; // 25 frames per second
    smpte[13] = 40;
    files.emplace_back("smpte", smpte);
    // One maximal delta time: 77 hours at 120 BPM.
    files.emplace_back("one-long-delta", file(0, {{0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
                                                   0x00, 0xFF, 0x2F, 0x00}}));
    // The slowest tempo, one tick a quarter and many maximal delta times.
    Bytes slow = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 60, 100};
    for (int i = 0; i < 64; ++i) {
        // Running status makes each of these a further note-on. A delta is 268435455 ticks, so 64
        // of them pass what 32 bits can count, and at about 16.8 seconds a tick each one lasts
        // over 140 years.
        slow.insert(slow.end(), {0xFF, 0xFF, 0xFF, 0x7F, 60, 100});
    }
    files.emplace_back("slowest-tempo", file(0, {slow}, 1));
    for (const auto& [name, bytes] : files) {
        write("midi_file", name, bytes);
        // Rate, tail and limit choices of the song length target, then the file.
        for (const Bytes& choice : {Bytes{0, 20, 0, 0}, Bytes{4, 255, 4, 0}, Bytes{3, 0, 1, 0}}) {
            Bytes seed = choice;
            seed.insert(seed.end(), bytes.begin(), bytes.end());
            // The first byte of the choice names the seed, so it must differ between the choices
            // or one file would replace another.
            write("song_length", name + "-" + std::to_string(choice[0]), seed);
        }
    }
}

// The builder target's own WAV form: format (0 16-bit, 1 24-bit, 2 float, 3 8-bit), channel byte, 24-bit
// rate, the share of data the header claims beyond what follows, then the samples.
void builderSeeds() {
    const auto wave = [](std::uint8_t format, std::uint8_t channels, std::uint32_t rate, std::uint8_t extra,
                         const Bytes& samples) {
        // The channel byte holds the count less one, so mono is 0. The rate goes low byte first:
        // 44100 becomes 0x44 0xAC 0x00.
        Bytes b = {format,
                   static_cast<std::uint8_t>(channels - 1),
                   static_cast<unsigned char>(rate),
                   static_cast<unsigned char>(rate >> 8),
                   static_cast<unsigned char>(rate >> 16),
                   extra};
        b.insert(b.end(), samples.begin(), samples.end());
        return b;
    };
    Bytes ramp;
    for (int i = 0; i < 600; ++i) {
        // Wraps at 256. The 600 bytes divide into whole frames for each format that uses them all:
        // 300 of mono 16-bit, 100 of stereo 24-bit, 100 of three-channel 16-bit.
        ramp.push_back(static_cast<unsigned char>(i * 7));
    }
    Bytes floats;
    for (int i = 0; i < 100; ++i) {
        // One NaN in the middle of values from 0 to 0.39.
        const float value = i == 50 ? std::nanf("") : 0.01f * static_cast<float>(i % 40);
        const auto* raw = reinterpret_cast<const unsigned char*>(&value);
        floats.insert(floats.end(), raw, raw + 4);
    }
    write("zbk_builder", "mono-16-bit", wave(0, 1, 44100, 0, ramp));
    write("zbk_builder", "stereo-24-bit-48k", wave(1, 2, 48000, 0, ramp));
    write("zbk_builder", "float-with-nan-22k", wave(2, 1, 22050, 0, floats));
    write("zbk_builder", "8-bit-low-rate", wave(3, 1, 200, 0, Bytes(ramp.begin(), ramp.begin() + 40)));
    write("zbk_builder", "rate-1-hz", wave(0, 1, 1, 0, ramp));
    write("zbk_builder", "three-channels", wave(0, 3, 44100, 0, ramp));
    write("zbk_builder", "claims-twice-its-data", wave(0, 2, 44100, 64, ramp));
    // A leading 4 lies past the four sample formats, and the text follows it directly, without
    // channel, rate or size bytes.
    Bytes raw = {4};
    const Bytes notWave = text("RIFF....WAVEjunk");
    raw.insert(raw.end(), notWave.begin(), notWave.end());
    write("zbk_builder", "raw-file", raw);
}

void scannerSeeds() {
    // The names carry a whole tempo, none and a fractional one, below a line with a tempo of its
    // own, and mix upper and lower case.
    write("source_scanner", "loops",
          text("Drums\nLoops 120bpm\nkick 95 BPM.wav\nsnare.WAV\nhat 87.5bpm.aiff\n"));
    write("source_scanner", "odd-names",
          text("A\nb\n.hidden.wav\nno-extension\nUPPER 200BPM.FLAC\nz 0bpm.wav\n"));
}

} // namespace

int main(int argc, char** argv) {
    // The folder is the one required argument; without it nothing is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    output = argv[1];
    zbkSeeds();
    programSeeds();
    midiEventSeeds();
    hostTimeSeeds();
    midiFileSeeds();
    builderSeeds();
    scannerSeeds();
    return 0;
}
