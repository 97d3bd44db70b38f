// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's modal error box.
#pragma once

namespace kuvaro {

// CT. Shows a modal box without owner window, with the error icon and an OK button, and returns when the user
// has closed it. Where no box can be shown (no display, no dialog program installed) it returns at once; the
// caller writes caption and text to the trace in any case.
void showErrorBox(const char* caption, const char* text);

} // namespace kuvaro
