// SPDX-License-Identifier: GPL-2.0-or-later
// The X11 desktop's scale: the Xft.dpi resource of the display's resource database, which desktops set to
// 96 times their scale factor. Any thread but the audio thread.
#pragma once

namespace kuvaro {

// The percentage that the "Xft.dpi" line of an X resource string gives (96 dots per inch is 100 %); 0 when
// the string has no such line or its value is not a positive number.
int xftDpiPercent(const char* resources);

} // namespace kuvaro
