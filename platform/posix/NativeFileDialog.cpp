// SPDX-License-Identifier: GPL-2.0-or-later
// Linux has no system file dialog a plug-in can call: zenity or kdialog runs as a child process, its
// arguments passed as a list, and the chosen paths come back on its standard output, one per line.
#include "platform/NativeFileDialog.h"

#include "platform/SelectedPaths.h"
#include "platform/posix/ChildProcess.h"
#include "vst/VstFileSelect.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

// A fixed-size text field of the record, which need not end in a NUL.
std::string field(const char* text, std::size_t size) {
    std::size_t length = 0;
    while (length < size && text[length]) {
        ++length;
    }
    return std::string(text, length);
}

struct FileTypePattern {
    std::string name;
    std::vector<std::string> globs;
};

// File names are case-sensitive here, so an extension matches in its own, lower and upper case.
std::vector<FileTypePattern> filePatterns(const VstFileSelect& select) {
    std::vector<FileTypePattern> patterns;
    if (!select.fileTypes) {
        return patterns;
    }
    for (std::int32_t i = 0; i < select.nbFileTypes; ++i) {
        const VstFileType& type = select.fileTypes[i];
        std::string extension = field(type.unixType, sizeof type.unixType);
        if (extension.empty()) {
            extension = field(type.dosType, sizeof type.dosType);
        }
        FileTypePattern pattern{field(type.name, sizeof type.name), {}};
        if (extension.empty() || extension == "*") {
            pattern.globs.push_back("*");
        } else {
            std::string lower = extension, upper = extension;
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            for (const std::string& variant : {extension, lower, upper}) {
                const std::string glob = "*." + variant;
                bool known = false;
                for (const std::string& existing : pattern.globs) {
                    known = known || existing == glob;
                }
                if (!known) {
                    pattern.globs.push_back(glob);
                }
            }
        }
        if (pattern.name.empty()) {
            pattern.name = pattern.globs.front();
        }
        patterns.push_back(pattern);
    }
    return patterns;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

std::vector<std::string> zenityArguments(const VstFileSelect& select, const std::string& title,
                                         const std::string& initialPath) {
    std::vector<std::string> arguments{"--file-selection", "--title=" + title};
    switch (select.command) {
    case kVstFileSave:
        arguments.push_back("--save");
        break;
    case kVstMultipleFilesLoad:
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
        break;
    case kVstDirectorySelect:
        arguments.push_back("--directory");
        break;
    default:
        break;
    }
    if (!initialPath.empty()) {
        // A trailing separator makes the dialog open inside the folder instead of proposing it as a name.
        arguments.push_back("--filename=" + initialPath + (initialPath.back() == '/' ? "" : "/"));
    }
    for (const FileTypePattern& pattern : filePatterns(select)) {
        arguments.push_back("--file-filter=" + pattern.name + " | " + joined(pattern.globs));
    }
    return arguments;
}

std::vector<std::string> kdialogArguments(const VstFileSelect& select, const std::string& title,
                                          const std::string& initialPath) {
    std::vector<std::string> arguments{"--title", title};
    switch (select.command) {
    case kVstFileSave:
        arguments.push_back("--getsavefilename");
        break;
    case kVstMultipleFilesLoad:
        arguments.insert(arguments.end(), {"--multiple", "--separate-output", "--getopenfilename"});
        break;
    case kVstDirectorySelect:
        arguments.push_back("--getexistingdirectory");
        break;
    default:
        arguments.push_back("--getopenfilename");
        break;
    }
    const char* home = std::getenv("HOME");
    arguments.push_back(!initialPath.empty() ? initialPath : (home && *home ? home : "/"));
    if (select.command != kVstDirectorySelect) {
        std::string filter;
        for (const FileTypePattern& pattern : filePatterns(select)) {
            if (!filter.empty()) {
                filter += '\n';
            }
            filter += joined(pattern.globs);
            filter += '|';
            filter += pattern.name;
        }
        if (!filter.empty()) {
            arguments.push_back(filter);
        }
    }
    return arguments;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            result.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

} // namespace

int runNativeFileDialog(VstFileSelect& select) {
    select.nbReturnPath = 0;
    if (select.returnPath && select.sizeReturnPath > 0) {
        select.returnPath[0] = 0;
    }
    if (!select.returnPath || select.sizeReturnPath < 2 || !displayAvailable()) {
        return 0;
    }
    const std::string title = field(select.title, sizeof select.title);
    const std::string initialPath = select.initialPath ? select.initialPath : "";
    std::string program = findProgram("zenity");
    std::vector<std::string> arguments;
    if (!program.empty()) {
        arguments = zenityArguments(select, title, initialPath);
    } else if (program = findProgram("kdialog"); !program.empty()) {
        arguments = kdialogArguments(select, title, initialPath);
    } else {
        return 0;
    }
    std::string output;
    if (runProgram(program, arguments, &output) != 0) {
        return 0; // cancelled, or the dialog could not run
    }
    return storeSelectedPaths(select, lines(output));
}

bool nativeFileDialogAvailable() {
    return displayAvailable() && (!findProgram("zenity").empty() || !findProgram("kdialog").empty());
}

std::size_t maxPathLength() {
    return PATH_MAX - 1;
}

} // namespace kuvaro
