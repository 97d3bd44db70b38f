// SPDX-License-Identifier: GPL-2.0-or-later
// The content library's two messages to the user go through one error box.
#pragma once

namespace kuvaro {

// Where a message is shown. The default is the platform's modal error box; tests put a recorder in its place.
struct ErrorBox {
    void* context = nullptr;
    void (*show)(void* context, const char* caption, const char* text) = nullptr;
};

// CT. Formats the text (at most 1023 characters), writes caption and text to the trace, and shows them in the
// box (the platform's error box when box.show is null). Returns when the box has been closed.
void showError(const ErrorBox& box, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace kuvaro
