// SPDX-License-Identifier: GPL-2.0-or-later
// Linux has no system file dialog a plug-in can call: zenity or kdialog runs as a child process, its
// arguments passed as a list, and the chosen paths come back on its standard output, one per line.
#include "platform/NativeFileDialog.h"

#include "platform/posix/ChildProcess.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

// Turns a FileChoice into the command line of a helper program, runs it and stores the paths it
// prints. zenity is taken when found, otherwise kdialog; each has its own argument builder, and
// both draw their file types from filePatterns. The builders make the program print one path per
// line when several may be chosen, which is the form lines() splits. storeSelectedPaths then fills
// the caller's buffer, and its count is the result.
struct FileTypePattern {
    std::string name;
    std::vector<std::string> globs;
};

// File names are case-sensitive here, so an extension matches in its own, lower and upper case.
std::vector<FileTypePattern> filePatterns(const FileChoice& choice) {
    std::vector<FileTypePattern> patterns;
    for (const FileType& type : fileTypesOf(choice.filter)) {
        const std::string& extension = type.extension;
        FileTypePattern pattern{type.name, {}};
        if (extension == "*") {
            pattern.globs.push_back("*");
        } else {
            std::string lower = extension, upper = extension;
            for (char& c : lower) {
                // std::tolower and std::toupper are undefined for negative values other than EOF,
                // and a plain char may be negative for bytes above 127, hence the cast.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // Extensions already in one case would give the same glob twice, so known filters
            // repeats: "fxp" yields "*.fxp" and "*.FXP", while "Fxp" yields "*.Fxp", "*.fxp" and
            // "*.FXP".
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
            // front() has an element here: both branches above add at least one glob.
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

std::vector<std::string> zenityArguments(const FileChoice& choice, const std::string& title,
                                         const std::string& initialPath) {
    std::vector<std::string> arguments{"--file-selection", "--title=" + title};
    // The order settles conflicting flags: directory wins over multiple, and multiple over save.
    // kdialogArguments tests them in the same order.
    if (choice.directory) {
        arguments.push_back("--directory");
    } else if (choice.multiple) {
        arguments.push_back("--multiple");
        // zenity otherwise puts '|' between the paths, which lines() would not split.
        arguments.push_back("--separator=\n");
    } else if (choice.save) {
        arguments.push_back("--save");
    }
    if (!initialPath.empty()) {
        // A trailing separator makes the dialog open inside the folder instead of proposing it as a name.
        arguments.push_back("--filename=" + initialPath + (initialPath.back() == '/' ? "" : "/"));
    }
    for (const FileTypePattern& pattern : filePatterns(choice)) {
        // zenity takes the name first and the globs after the bar, as in "KUVARO programs | *.fxp
        // *.FXP". kdialog's filter below has them the other way round.
        arguments.push_back("--file-filter=" + pattern.name + " | " + joined(pattern.globs));
    }
    return arguments;
}

std::vector<std::string> kdialogArguments(const FileChoice& choice, const std::string& title,
                                          const std::string& initialPath) {
    std::vector<std::string> arguments{"--title", title};
    if (choice.directory) {
        arguments.push_back("--getexistingdirectory");
    } else if (choice.multiple) {
        // Without --separate-output kdialog prints all the paths on one line.
        arguments.insert(arguments.end(), {"--multiple", "--separate-output", "--getopenfilename"});
    } else if (choice.save) {
        arguments.push_back("--getsavefilename");
    } else {
        arguments.push_back("--getopenfilename");
    }
    const char* home = std::getenv("HOME");
    // The start folder is positional and the filter follows it, so something is passed even when
    // the caller names no folder; otherwise the filter would be taken for the start folder. HOME
    // is the fallback, then "/".
    arguments.push_back(!initialPath.empty() ? initialPath : (home && *home ? home : "/"));
    if (!choice.directory) {
        std::string filter;
        for (const FileTypePattern& pattern : filePatterns(choice)) {
            if (!filter.empty()) {
                filter += '\n';
            }
            // One line per file type, globs before the name: "*.fxp *.FXP|KUVARO programs".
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

// Splits at line breaks, dropping empty lines and keeping a last line that has no break.
// "/a\n/b\n" gives "/a" with start moving to 3, then "/b" with start at 6, the text's size, which
// ends the loop.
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

int runNativeFileDialog(const FileChoice& choice) {
    // Emptied before any early return, so a caller that reads the result after a 0 finds an empty
    // string, not old bytes.
    if (choice.result && choice.resultSize > 0) {
        choice.result[0] = 0;
    }
    if (!choice.result || choice.resultSize < 2 || !displayAvailable()) {
        return 0;
    }
    const std::string title = choice.title ? choice.title : "";
    const std::string initialPath = choice.folder ? choice.folder : "";
    std::string program = findProgram("zenity");
    std::vector<std::string> arguments;
    if (!program.empty()) {
        // The init statement assigns program, so the run below starts whichever helper was found,
        // with the arguments built for it.
        arguments = zenityArguments(choice, title, initialPath);
    } else if (program = findProgram("kdialog"); !program.empty()) {
        arguments = kdialogArguments(choice, title, initialPath);
    } else {
        return 0;
    }
    std::string output;
    if (runProgram(program, arguments, &output) != 0) {
        return 0; // cancelled, or the dialog could not run
    }
    return storeSelectedPaths(choice, lines(output));
}

// Looks for the same display and programs as runNativeFileDialog; a helper added to one belongs in
// the other too.
bool nativeFileDialogAvailable() {
    return displayAvailable() && (!findProgram("zenity").empty() || !findProgram("kdialog").empty());
}

std::size_t maxPathLength() {
    // PATH_MAX counts the terminating NUL.
    return PATH_MAX - 1;
}

} // namespace kuvaro
