// SPDX-License-Identifier: GPL-2.0-or-later
// Settings as a small INI-style text file: "[key path]" sections with "name=value" lines, in
// $XDG_CONFIG_HOME/KUVARO/settings.ini (default ~/.config). Rewritten whole (replaceFileWhole), so that a
// crash never leaves it half-written.
#include "platform/Registry.h"

#include "platform/RegularFile.h"
#include "platform/UserFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kuvaro {
namespace {

// Keeps string settings in one text file, read afresh on each call with nothing cached between
// calls. Reading parses the file into a flat list of entries, each carrying its own section, and
// takes the first match. Writing loads that list, changes or appends an entry and writes the whole
// list back, so the other entries survive. Parser and writer must agree on the format, which is
// why a key, name or value that would break a line or a delimiter is refused before anything is
// written.
struct Entry {
    std::string section;
    std::string name;
    std::string value;
};

// Empty when XDG_CONFIG_HOME and HOME are both unset or empty; callers treat that as having no
// store. With only HOME=/home/u it gives "/home/u/.config/KUVARO".
std::string settingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            return {};
        }
        folder = std::string(home) + "/.config";
    }
    return folder + "/KUVARO";
}

// A settings file that is not a regular file (a FIFO would block the open) reads as empty.
std::vector<Entry> readEntries(const std::string& path) {
    std::vector<Entry> entries;
    std::string text;
    if (std::FILE* file = openRegularFile(path.c_str())) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Applies to the lines that follow, up to the next header. Entries ahead of any header
            // get an empty section.
            section = line.substr(1, line.size() - 2);
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            // Split at the first '=', so a value may hold more of them: "a=b=c" is name "a", value
            // "b=c". Lines with no '=' are not kept, and so are gone after the next write.
            entries.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
        }
    }
    return entries;
}

// Makes each missing level in turn, since mkdir creates only the last one. The search starts at 1
// to step over the leading '/': "/home/u/.config" tries "/home", "/home/u" and then the whole
// path, where slash is npos. Levels that exist already report EEXIST, which is no failure.
bool makeFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool writeEntries(const std::string& folder, const std::vector<Entry>& entries) {
    std::string text, section;
    bool first = true;
    for (const Entry& entry : entries) {
        // The first entry needs a header even if its section is empty, which would equal the
        // initial section; "[]" reads back as the empty section. A section may appear more than
        // once in the file: entries of A, B, A give three headers, and the parser handles that.
        if (first || entry.section != section) {
            text += "[" + entry.section + "]\n";
            section = entry.section;
            first = false;
        }
        text += entry.name + "=" + entry.value + "\n";
    }
    const FilePiece piece{text.data(), text.size()};
    return replaceFileWhole(folder + "/settings.ini", &piece, 1);
}

// Names and values are single lines; a key path holding ']' or a line break would not read back.
bool storable(const std::string& text) {
    return text.find_first_of("\n\r") == std::string::npos;
}

} // namespace

bool readRegistryString(const char* keyPath, const char* valueName, char* text) {
    text[0] = 0;
    const std::string folder = settingsFolder();
    if (folder.empty()) {
        return false;
    }
    for (const Entry& entry : readEntries(folder + "/settings.ini")) {
        if (entry.section == keyPath && entry.name == valueName) {
            if (entry.value.size() >= kRegistryTextSize - 1) {
                return false; // does not fit: counts as missing
            }
            std::memcpy(text, entry.value.c_str(), entry.value.size() + 1);
            return true;
        }
    }
    return false;
}

int readRegistryStrings(const char* keyPath, const char* valueName,
                        char (&texts)[kRegistryPlaces][kRegistryTextSize]) {
    // There is one place here, so texts[1] is left untouched.
    return readRegistryString(keyPath, valueName, texts[0]) ? 1 : 0;
}

bool writeRegistryString(const char* keyPath, const char* valueName, const char* text) {
    if (!text || !*text) {
        return false;
    }
    const std::string folder = settingsFolder();
    // makeFolder comes last, so refused input creates no folders.
    if (folder.empty() || !storable(keyPath) || !storable(valueName) || !storable(text) ||
        std::strchr(valueName, '=') || std::strchr(keyPath, ']') || !makeFolder(folder)) {
        return false;
    }
    std::vector<Entry> entries = readEntries(folder + "/settings.ini");
    bool replaced = false;
    // No break: if the file holds the same name twice in a section, every copy gets the new value.
    for (Entry& entry : entries) {
        if (entry.section == keyPath && entry.name == valueName) {
            entry.value = text;
            replaced = true;
        }
    }
    if (!replaced) {
        entries.push_back({keyPath, valueName, text});
    }
    return writeEntries(folder, entries);
}

} // namespace kuvaro
