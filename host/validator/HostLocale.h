// SPDX-License-Identifier: GPL-2.0-or-later
// The process's locale as a host sets it, for the checks that a plug-in neither depends on it nor changes
// it. Host thread only.
// Threads: CT, a check's own process, while no other thread reads the locale.
#pragma once

#include <string>

namespace kuvaro::host {

// An installed locale whose decimal separator is a comma, or empty when there is none.
std::string commaLocaleName();

// Sets the C library's locale and, where the C++ library knows named locales, the C++ global one, and names
// it in LANG and LC_ALL; "C" puts everything back. False when the name is not a locale here.
bool setHostLocale(const std::string& name);

// The C and the C++ global locale as their names, to compare before and after.
std::string hostLocaleNames();

} // namespace kuvaro::host
