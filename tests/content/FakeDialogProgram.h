// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for zenity or kdialog: a script on a PATH of its own that records its arguments, prints a given
// answer and exits with a given status, so that no real window ever opens.
#pragma once

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kuvaro::test {

class FakeDialogProgram {
public:
    // name: "zenity" or "kdialog". answer: what it prints on its standard output; status: its exit status.
    FakeDialogProgram(const std::string& name, const std::string& answer, int status)
        : path_("PATH", folder_.path().string()), display_("DISPLAY", ":99") {
        const std::string script = folder_.file(name);
        std::ofstream out(script);
        // Only shell built-ins: PATH holds nothing but this folder.
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '%s\\036' \"$a\" >> '" << log() << "'; done\n"
            << "printf '\\035' >> '" << log() << "'\n"
            << "printf '%s' '" << answer << "'\n"
            << "exit " << status << "\n";
        out.close();
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::string log() const { return folder_.file("arguments.log"); }
    const TempFolder& folder() const { return folder_; }

    // The arguments of every run so far, one list per run.
    std::vector<std::vector<std::string>> runs() const {
        std::ifstream in(log());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::vector<std::string>> result;
        std::vector<std::string> current;
        std::string argument;
        for (char c : text.str()) {
            if (c == '\036') {
                current.push_back(argument);
                argument.clear();
            } else if (c == '\035') {
                result.push_back(current);
                current.clear();
            } else {
                argument += c;
            }
        }
        return result;
    }

private:
    TempFolder folder_;
    ScopedEnvironment path_;
    ScopedEnvironment display_;
};

} // namespace kuvaro::test
