// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/MidiFile.h"

#include "host/FileBytes.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace kuvaro::host {
namespace {

// Turns the bytes of a MIDI file into tracks of events at absolute ticks, then converts ticks into
// seconds. The header is read first, then chunk after chunk, each track through a reader confined
// to its own bytes, while one event budget is shared by all tracks. Tempo changes are kept as
// events among the channel messages and later gathered from all tracks into one map ordered by
// tick. Both the tempo map in seconds and the message schedule are computed from that map, so the
// two agree. With SMPTE timing ticks have a fixed length, and tempo events do not move messages.
constexpr std::uint32_t kDefaultTempo = 500000; // microseconds per quarter note: 120 BPM
// 64 MiB, handed to readWholeFile; the overload that takes bytes checks no total size itself.
constexpr std::size_t kMaxFileSize = 64u << 20;

// A bounds-checked cursor over bytes it does not own, so the buffer must outlive it. position_
// never passes size_, which keeps the subtraction in remaining() from wrapping. A multi-byte read
// that fails leaves the cursor where the bytes ran out, not where the read began.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    bool atEnd() const { return position_ >= size_; }

    bool byte(std::uint8_t& value) {
        if (atEnd()) {
            return false;
        }
        value = data_[position_++];
        return true;
    }
    // Looks without consuming, so that readTrack can leave a data byte under running status in
    // place for its data loop.
    bool peek(std::uint8_t& value) const {
        if (atEnd()) {
            return false;
        }
        value = data_[position_];
        return true;
    }
    // Takes at most four bytes, the width of the result. The bytes 07 A1 20 give 0x07A120, which
    // is 500000.
    bool bigEndian(int bytes, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            std::uint8_t b;
            if (!byte(b)) {
                return false;
            }
            value = (value << 8) | b;
        }
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool variableLength(std::uint32_t& value) {
        // The high bit of a byte means that another follows: 81 48 gives (1 << 7) | 0x48 = 200.
        // Four bytes hold at most 28 bits, so the shifts cannot overflow; a fourth byte that still
        // has its high bit set ends the loop and fails.
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!byte(b)) {
                return false;
            }
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                return true;
            }
        }
        return false;
    }
    bool skip(std::size_t bytes) {
        // Comparing with what is left, rather than adding to the position first, keeps a huge
        // count from wrapping round.
        if (bytes > remaining()) {
            return false;
        }
        position_ += bytes;
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Program change and channel pressure carry one data byte, the other channel messages two.
// Statuses from 0xF0 up never get here, because readTrack deals with them first.
int dataBytesOf(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

std::string hexByte(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 15];
}

std::string at(std::size_t offset) {
    return " at byte " + std::to_string(offset);
}

// eventBudget: how many more events the file may hold.
bool readTrack(Reader& reader, MidiTrack& track, int trackNumber, std::size_t chunkStart,
               std::size_t& eventBudget, std::string& error) {
    const std::string where = "track " + std::to_string(trackNumber);
    // Charges the budget only for events that are stored, so skipped meta and system exclusive
    // events cost nothing. chunkStart is the file offset of the track's first data byte, which
    // makes the reported positions count from the start of the file.
    const auto keep = [&](const MidiEvent& event) {
        if (eventBudget == 0) {
            error = where + ": more than " + std::to_string(kMaxMidiEvents) + " events" +
                    at(chunkStart + reader.position()) + "; no song has that many";
            return false;
        }
        --eventBudget;
        track.events.push_back(event);
        return true;
    };
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!reader.atEnd()) {
        std::uint32_t delta;
        if (!reader.variableLength(delta)) {
            error = where + ": bad or truncated delta time" + at(chunkStart + reader.position());
            return false;
        }
        // Added before the kind of event is known, because skipped events move time forward too.
        // Each delta has at most 28 bits, so the 64-bit sum has ample room.
        tick += delta;
        std::uint8_t first;
        if (!reader.peek(first)) {
            error = where + ": event missing after a delta time" + at(chunkStart + reader.position());
            return false;
        }
        if (first == 0xFF) {
            reader.byte(first);
            std::uint8_t type;
            std::uint32_t length;
            // The length is checked against the remaining bytes here, so the tempo read and the
            // skip below cannot run short.
            if (!reader.byte(type) || !reader.variableLength(length) || length > reader.remaining()) {
                error = where + ": truncated meta event" + at(chunkStart + reader.position());
                return false;
            }
            if (type == 0x51 && length == 3) {
                std::uint32_t tempo;
                reader.bigEndian(3, tempo);
                // A tempo of zero is dropped, since songTempoMap divides by the tempo.
                if (tempo > 0 && !keep({tick, 0xFF, 0x51, 0, tempo})) {
                    return false;
                }
            } else {
                reader.skip(length);
            }
            if (type == 0x2F) {
                return true; // end of track; anything after it in the chunk is ignored
            }
            // Meta and system exclusive events end running status, so a data byte straight after
            // one is an error.
            runningStatus = 0;
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            reader.byte(first);
            std::uint32_t length;
            if (!reader.variableLength(length) || !reader.skip(length)) {
                error = where + ": truncated system exclusive event" + at(chunkStart + reader.position());
                return false;
            }
            runningStatus = 0;
            continue;
        }
        // Running status lets a message omit a status equal to the previous one. After 90 3C 64,
        // the bytes 00 3E 64 are a delta of 0 and another 0x90 message: 3E has no high bit, stays
        // unread here and becomes data1.
        std::uint8_t status = runningStatus;
        if (first & 0x80) {
            if (first >= 0xF0) {
                error = where + ": system message " + hexByte(first) + " is not allowed in a file" +
                        at(chunkStart + reader.position());
                return false;
            }
            reader.byte(status);
            runningStatus = status;
        } else if (!runningStatus) {
            error = where + ": data byte without a status (running status not set)" +
                    at(chunkStart + reader.position());
            return false;
        }
        MidiEvent event{tick, status, 0, 0, 0};
        const int count = dataBytesOf(status);
        for (int i = 0; i < count; ++i) {
            std::uint8_t value;
            // A set high bit marks a status byte, so the message before it was cut short. For
            // messages with one data byte, data2 stays 0.
            if (!reader.byte(value) || (value & 0x80)) {
                error = where + ": truncated or invalid channel message" + at(chunkStart + reader.position());
                return false;
            }
            (i == 0 ? event.data1 : event.data2) = value;
        }
        if (!keep(event)) {
            return false;
        }
    }
    return true; // a track without an end-of-track event ends with its chunk
}

} // namespace

// Clears song first and fills it as it goes, so after a failure it may hold some of the tracks;
// use it only when the result is true.
bool readMidiFile(const std::vector<unsigned char>& bytes, MidiSong& song, std::string& error) {
    song = MidiSong{};
    Reader file(bytes.data(), bytes.size());
    std::uint32_t magic, headerLength, format, trackCount, division;
    if (!file.bigEndian(4, magic) || magic != 0x4D546864 /* MThd */) {
        error = "not a Standard MIDI File (no MThd header)";
        return false;
    }
    if (!file.bigEndian(4, headerLength) || headerLength < 6 || headerLength > file.remaining() ||
        !file.bigEndian(2, format) || !file.bigEndian(2, trackCount) || !file.bigEndian(2, division)) {
        error = "truncated MIDI file header";
        return false;
    }
    // Six header bytes have been read; a longer header is accepted and its extra bytes are passed
    // over.
    file.skip(headerLength - 6);
    if (format > 2) {
        error = "unknown MIDI file format " + std::to_string(format);
        return false;
    }
    // A set top bit means SMPTE timing: the high byte is the negated frame rate, the low byte the
    // ticks per frame. 0xE728 gives 25 frames of 40 ticks, or 1000 ticks per second.
    if (division & 0x8000) {
        const int framesPerSecond = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = static_cast<int>(division & 0xFF);
        if (framesPerSecond <= 0 || ticksPerFrame == 0) {
            error = "invalid SMPTE time division";
            return false;
        }
        // A rate of 29 denotes 29.97 frames per second. ticksPerQuarter keeps its default here and
        // is not used in the conversions.
        song.smpteTicksPerSecond = (framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame;
    } else if (division == 0) {
        error = "time division of 0 ticks per quarter note";
        return false;
    } else {
        song.ticksPerQuarter = static_cast<int>(division);
    }
    song.format = static_cast<int>(format);

    std::size_t eventBudget = kMaxMidiEvents;
    // Stops once the announced number of tracks is read, so bytes after the last one are ignored.
    // Running out of file earlier is reported after the loop.
    while (song.tracks.size() < trackCount && !file.atEnd()) {
        std::uint32_t type, length;
        const std::size_t chunkStart = file.position();
        if (!file.bigEndian(4, type) || !file.bigEndian(4, length)) {
            error = "truncated chunk header" + at(chunkStart);
            return false;
        }
        if (length > file.remaining()) {
            error = "chunk at byte " + std::to_string(chunkStart) + " claims " + std::to_string(length) +
                    " bytes but only " + std::to_string(file.remaining()) + " follow";
            return false;
        }
        if (type != 0x4D54726B /* MTrk */) {
            file.skip(length); // unknown chunks are skipped, as the format asks
            continue;
        }
        Reader trackReader(bytes.data() + file.position(), length);
        MidiTrack track;
        if (!readTrack(trackReader, track, static_cast<int>(song.tracks.size()), file.position(), eventBudget,
                       error)) {
            return false;
        }
        // Moves by the declared length, not by what readTrack consumed, because a track may end
        // before its chunk does.
        file.skip(length);
        song.tracks.push_back(std::move(track));
    }
    if (song.tracks.size() < trackCount) {
        error = "the header announces " + std::to_string(trackCount) + " tracks but the file holds " +
                std::to_string(song.tracks.size());
        return false;
    }
    return true;
}

bool readMidiFile(const std::string& path, MidiSong& song, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, kMaxFileSize, bytes, error)) {
        return false;
    }
    if (!readMidiFile(bytes, song, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

namespace {

// The tempo map: tick -> microseconds per quarter, the last event at a tick winning.
std::map<std::uint64_t, std::uint32_t> tickTempoMap(const MidiSong& song) {
    // The entry at tick 0 means the map is never empty and starts at time zero. A tempo event at
    // tick 0 replaces it.
    std::map<std::uint64_t, std::uint32_t> tempoMap{{0, kDefaultTempo}};
    for (const MidiTrack& track : song.tracks) {
        for (const MidiEvent& event : track.events) {
            if (event.status == 0xFF && event.data1 == 0x51) {
                tempoMap[event.tick] = event.tempo;
            }
        }
    }
    return tempoMap;
}

} // namespace

std::vector<TempoChange> songTempoMap(const MidiSong& song) {
    const std::map<std::uint64_t, std::uint32_t> tempoMap = tickTempoMap(song);
    std::vector<TempoChange> map;
    double seconds = 0.0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = kDefaultTempo;
    // Each stretch is measured with the tempo in force before the change. At 480 ticks per
    // quarter, a change to 250000 at tick 960 falls at 960 * 500000 * 1e-6 / 480 = 1.0 s, so the
    // result is 120 BPM from 0 s and 240 BPM from 1.0 s.
    for (const auto& [at, microseconds] : tempoMap) {
        seconds += song.smpteTicksPerSecond > 0.0
                       ? static_cast<double>(at - tick) / song.smpteTicksPerSecond
                       : static_cast<double>(at - tick) * tempo * 1e-6 / song.ticksPerQuarter;
        tick = at;
        tempo = microseconds;
        map.push_back({seconds, 60e6 / microseconds});
    }
    return map;
}

double tempoAt(const std::vector<TempoChange>& map, double seconds) {
    // Finds the first change strictly later than the time, so a change exactly at that time
    // already counts. An empty map gives 120.
    const auto after =
        std::upper_bound(map.begin(), map.end(), seconds,
                         [](double t, const TempoChange& change) { return t < change.seconds; });
    return after == map.begin() ? 120.0 : std::prev(after)->bpm;
}

double beatsAt(const std::vector<TempoChange>& map, double seconds) {
    double beats = 0.0;
    double from = 0.0;
    double bpm = 120.0;
    // Adds up whole stretches, then the open one. With 120 BPM from 0 s and 240 BPM from 1.0 s,
    // 1.5 s gives 2 + 2 = 4 beats.
    for (const TempoChange& change : map) {
        if (change.seconds >= seconds) {
            break;
        }
        beats += (change.seconds - from) * bpm / 60.0;
        from = change.seconds;
        bpm = change.bpm;
    }
    return beats + (seconds - from) * bpm / 60.0;
}

std::vector<TimedMidiMessage> scheduleMidiSong(const MidiSong& song) {
    const std::map<std::uint64_t, std::uint32_t> tempoMap = tickTempoMap(song);
    struct Placed {
        std::uint64_t tick;
        int track;
        const MidiEvent* event;
    };
    std::vector<Placed> placed;
    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        for (const MidiEvent& event : song.tracks[t].events) {
            // Tempo events are not sent as messages; they act only through the tempo map.
            if (event.status != 0xFF) {
                placed.push_back({event.tick, static_cast<int>(t), &event});
            }
        }
    }
    // Stability matters: messages at the same tick keep track order and, within a track, file
    // order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });

    std::vector<TimedMidiMessage> messages;
    messages.reserve(placed.size());
    auto tempo = tempoMap.begin();
    double segmentSeconds = 0.0; // time at tempo->first
    for (const Placed& p : placed) {
        double seconds;
        if (song.smpteTicksPerSecond > 0.0) {
            seconds = static_cast<double>(p.tick) / song.smpteTicksPerSecond;
        } else {
            // Messages come in tick order, so the tempo position only moves forward and one pass
            // over the map is enough. Each step adds the finished stretch at its own tempo before
            // moving on.
            for (auto next = std::next(tempo); next != tempoMap.end() && next->first <= p.tick; ++next) {
                segmentSeconds += static_cast<double>(next->first - tempo->first) * tempo->second * 1e-6 /
                                  song.ticksPerQuarter;
                tempo = next;
            }
            seconds = segmentSeconds + static_cast<double>(p.tick - tempo->first) * tempo->second * 1e-6 /
                                           song.ticksPerQuarter;
        }
        TimedMidiMessage message;
        message.seconds = seconds;
        message.bytes[0] = p.event->status;
        message.bytes[1] = p.event->data1;
        message.bytes[2] = p.event->data2;
        message.track = p.track;
        message.tick = p.tick;
        messages.push_back(message);
    }
    return messages;
}

} // namespace kuvaro::host
