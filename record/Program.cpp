// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Program.h"

#include <algorithm>
#include <cmath>

namespace kuvaro {

// Bounds slot tempos and copies stored bytes into a program whose values another thread may be
// reading.
static_assert(sizeof(Program) == kProgramSize);

float boundedSlotTempo(float tempo) {
    // NaN is tested first: clamp's comparisons are false for it, so it would pass through.
    return std::isnan(tempo) ? 120.0f : std::clamp(tempo, kLowestSlotTempo, kHighestSlotTempo);
}

void copyProgramBytes(Program& program, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t used = std::min(size, kProgramSize);
    // Byte ranges of the record: [begin, end) of the name, of the values and of the selections.
    const auto covered = [used](std::size_t begin, std::size_t end) {
        // With 34 bytes stored, the name gets 32, value 0 gets 2 and the selections 0.
        return used > begin ? std::min(used, end) - begin : 0;
    };
    auto* record = reinterpret_cast<unsigned char*>(&program);
    // memmove, since source and destination are the same bytes when data is the program itself.
    std::memmove(record, bytes, covered(0, offsetof(Program, values)));
    for (int index = 0; index < kParameterCount; ++index) {
        const std::size_t offset =
            offsetof(Program, values) + sizeof(float) * static_cast<std::size_t>(index);
        const std::size_t count = covered(offset, offset + sizeof(float));
        if (count == 0) {
            break;
        }
        // Starting from the current value keeps the bytes that a partial copy leaves uncovered.
        float value = program.value(index);
        std::memcpy(&value, bytes + offset, count);
        program.setValue(index, value);
    }
    std::memmove(record + offsetof(Program, selections), bytes + offsetof(Program, selections),
                 covered(offsetof(Program, selections), kProgramSize));
}

} // namespace kuvaro
