// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/HostLocale.h"

#include "host/Environment.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale>

namespace kuvaro::host {

// Finds a locale that writes decimals with a comma and switches the process to a locale by name.
// The search loads each candidate separately, leaving the process's locale alone, and returns an
// empty name when no installed one fits.
std::string commaLocaleName() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                             "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
        if (locale_t probe = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) {
            const bool comma = std::strcmp(::nl_langinfo_l(RADIXCHAR, probe), ",") == 0;
            ::freelocale(probe);
            if (comma) {
                return name;
            }
        }
    }
    return {};
}

bool setHostLocale(const std::string& name) {
    setEnvironment("LANG", name.c_str());
    setEnvironment("LC_ALL", name.c_str());
    // The two variables stay changed even when the locale is not installed.
    if (!std::setlocale(LC_ALL, name.c_str())) {
        return false;
    }
    // C++ streams created from here on take this locale; setlocale() alone does not reach them.
    std::locale::global(name == "C" ? std::locale::classic() : std::locale(name.c_str()));
    return true;
}

std::string hostLocaleNames() {
    return std::string(std::setlocale(LC_ALL, nullptr)) + " / " + std::locale().name();
}

} // namespace kuvaro::host
