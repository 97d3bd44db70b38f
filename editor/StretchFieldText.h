// SPDX-License-Identifier: GPL-2.0-or-later
// The text of the editor's three time-stretch fields (tempo, semitones, cents): what a typed text means and
// how a value is written back. Independent of the host's locale, which may make a comma the decimal point
// of the C library. Pure functions: any thread.
#pragma once

#include <cstddef>

namespace kuvaro::layout {
struct TextFieldLayout;
}

namespace kuvaro {

// What a typed text in `field` stands for, limited to the field's range. A tempo is a decimal number,
// with '.' or ',' as its decimal point and an optional exponent; the semitones and cents are the integer
// of the text's leading digits. Blanks before the number and anything after it are ignored; a text without a
// number (or one that is not a number, like "nan") counts as 0 before the limits are applied.
float fieldValue(const layout::TextFieldLayout& field, const char* text);

// Writes `value` the way the field shows it: "%.2f" for the tempo, "%d" for the integers. `size` is the
// room in `text` with its NUL.
void writeFieldText(const layout::TextFieldLayout& field, double value, char* text, std::size_t size);

// The text a field keeps after typing: the typed text's value, limited and written back. The shape of the
// toolkit's text-edit callback; `field` is the field's layout entry.
void convertFieldText(char* input, char* text, void* field);

} // namespace kuvaro
