// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/HostLocale.h"

#include "host/Environment.h"

#include <clocale>
#include <cstring>
#include <locale>

namespace kuvaro::host {

// The C library's names for locales: Windows knows them by language and country.
std::string commaLocaleName() {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* name : {"German_Germany.1252", "French_France.1252", "Dutch_Netherlands.1252",
                             "Italian_Italy.1252", "Spanish_Spain.1252", "de-DE", "fr-FR"}) {
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    std::setlocale(LC_ALL, before.c_str());
    return found;
}

// This C++ library (GCC's on Windows) knows no named locales: only the C library's locale is set, and the
// C++ global one stays the classic one it is.
bool setHostLocale(const std::string& name) {
    setEnvironment("LANG", name.c_str());
    setEnvironment("LC_ALL", name.c_str());
    return std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

std::string hostLocaleNames() {
    return std::string(std::setlocale(LC_ALL, nullptr)) + " / " + std::locale().name();
}

} // namespace kuvaro::host
