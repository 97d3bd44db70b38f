// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/StretchFieldText.h"

#include "editor/EditorLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace kuvaro {
namespace {

const char* skipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// A decimal number at the start of `text`; NaN when there is none.
double leadingDecimal(const char* text) {
    text = skipBlanks(text);
    // from_chars takes neither a '+' nor a comma: both are what a user may type.
    std::string number(*text == '+' ? text + 1 : text);
    if (const std::size_t comma = number.find(','); comma != std::string::npos) {
        number[comma] = '.';
    }
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Beyond a double either way: the sign decides which limit it reaches.
        return number[0] == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
    }
    return error == std::errc() ? value : std::numeric_limits<double>::quiet_NaN();
}

// The integer of the leading digits of `text` (with a sign), saturated; 0 when there are none.
double leadingInteger(const char* text) {
    text = skipBlanks(text);
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    double value = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Far beyond every field's range; stop counting before the number loses its meaning.
        value = std::min(value * 10.0 + (*text - '0'), 1e18);
    }
    return negative ? -value : value;
}

} // namespace

float fieldValue(const layout::TextFieldLayout& field, const char* text) {
    double value = text ? (field.integer ? leadingInteger(text) : leadingDecimal(text)) : 0.0;
    if (std::isnan(value)) {
        value = 0.0;
    }
    return static_cast<float>(
        std::clamp(value, static_cast<double>(field.lowest), static_cast<double>(field.highest)));
}

void writeFieldText(const layout::TextFieldLayout& field, double value, char* text, std::size_t size) {
    if (size == 0) {
        return;
    }
    char buffer[64];
    std::to_chars_result written{};
    if (field.integer) {
        const double limited = std::isnan(value) ? 0.0 : std::clamp(value, -1e18, 1e18);
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(limited));
    } else {
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value),
                                std::chars_format::fixed, 2);
    }
    const std::size_t length = written.ec == std::errc() ? static_cast<std::size_t>(written.ptr - buffer) : 0;
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(text, buffer, kept);
    text[kept] = 0;
}

void convertFieldText(char* input, char* text, void* field) {
    const auto& layoutEntry = *static_cast<const layout::TextFieldLayout*>(field);
    // The toolkit's callbacks get room for 256 characters.
    writeFieldText(layoutEntry, fieldValue(layoutEntry, input), text, 256);
}

} // namespace kuvaro
