// SPDX-License-Identifier: GPL-2.0-or-later
// The host's Standard MIDI File reader: any bytes as a file, and the song it accepts scheduled in time.
#include "fuzz/FuzzTarget.h"
#include "host/MidiFile.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    kuvaro::host::MidiSong song;
    std::string error;
    if (!kuvaro::host::readMidiFile(bytes, song, error)) {
        return 0;
    }
    double last = 0.0;
    for (const kuvaro::host::TimedMidiMessage& message : kuvaro::host::scheduleMidiSong(song)) {
        // Messages come in time order, at finite times.
        if (!std::isfinite(message.seconds) || message.seconds < last) {
            std::abort();
        }
        last = message.seconds;
    }
    return 0;
}
