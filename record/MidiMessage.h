// SPDX-License-Identifier: GPL-2.0-or-later
// One timed MIDI message as the engine takes it, whatever the plug-in format: the frame within the block it
// belongs to and up to three bytes (status, then data). A plain record: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

struct MidiMessage {
    std::int32_t frame;    // frame offset within the block it arrived in
    std::uint8_t bytes[3]; // status, data 1, data 2; bytes beyond size are 0
    std::uint8_t size;     // 0..3 bytes used; a message of 0 bytes is no message
};

static_assert(sizeof(MidiMessage) == 8);
static_assert(alignof(MidiMessage) == 4);
static_assert(offsetof(MidiMessage, frame) == 0);
static_assert(offsetof(MidiMessage, bytes) == 4);
static_assert(offsetof(MidiMessage, size) == 7);

// A message of `size` bytes (more than 3 are cut to 3) from `data`, the unused bytes 0.
constexpr MidiMessage makeMidiMessage(std::int32_t frame, const std::uint8_t* data, std::size_t size) {
    MidiMessage message{frame, {0, 0, 0}, 0};
    const std::size_t used = size < 3 ? size : 3;
    for (std::size_t i = 0; i < used; ++i) {
        message.bytes[i] = data[i];
    }
    message.size = static_cast<std::uint8_t>(used);
    return message;
}

} // namespace kuvaro
