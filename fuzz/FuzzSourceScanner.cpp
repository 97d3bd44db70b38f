// SPDX-License-Identifier: GPL-2.0-or-later
// The content tool's source scanner: the input's lines name a category folder, a sub-category folder and the
// files in it; the tree is made on disk and scanned. Every line also goes through the name helpers.
#include "fuzz/FuzzTarget.h"
#include "tools/zbk/SourceScanner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& root() {
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kuvaro-fuzz-scan-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        return std::filesystem::path(pattern) / "source";
    }();
    return folder;
}

// A name the file system takes: no separator, no NUL, not "." or "..", not too long.
std::string fileName(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    if (name.size() > 200) {
        name.resize(200);
    }
    return name.empty() || name == "." || name == ".." ? "x" + name : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size && lines.size() < 64; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto tempo = kuvaro::zbk::tempoFromName(lines[i]); tempo && !std::isfinite(*tempo)) {
            std::abort();
        }
        if (kuvaro::zbk::storedName(lines[i]).size() > 23) {
            std::abort();
        }
        const std::string& other = lines[(i + 1) % lines.size()];
        if (kuvaro::zbk::caseInsensitiveLess(lines[i], other) &&
            kuvaro::zbk::caseInsensitiveLess(other, lines[i])) {
            std::abort(); // an order must be asymmetric
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root(), ignored);
    const std::filesystem::path sub =
        root() / fileName(lines[0]) / fileName(lines.size() > 1 ? lines[1] : "");
    std::filesystem::create_directories(sub, ignored);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::ofstream(sub / fileName(lines[i]));
    }
    kuvaro::zbk::SourceTree tree;
    std::string error;
    kuvaro::zbk::scanSourceTree(root(), 120.0, tree, error);
    return 0;
}
