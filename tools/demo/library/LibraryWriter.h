// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the demo library as the folder tree the content tool builds from:
// OUT/<Category>/<Sub-category>/<Sample name>.wav.
#pragma once

#include "tools/demo/library/DemoLibrary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kuvaro::demo {

// Marks a folder as one this tool wrote, so a later run may replace it without touching anyone else's files.
constexpr const char* kLibraryMarker = ".kuvaro-demo-library";

struct LibraryStatistics {
    int samples = 0;
    std::uintmax_t bytes = 0;
    double seconds = 0.0; // of audio
};

// Renders every sample into a fresh folder beside `out` and moves it into place when all are written, so a
// failed run leaves no half-written library. An existing `out` is replaced only if this tool wrote it.
// `progress` (may be empty) hears of each sample written.
bool writeLibrary(const Library& library, const std::filesystem::path& out, LibraryStatistics& statistics,
                  std::string& error, const std::function<void(const std::string&)>& progress = {});

// The path of a sample's file under a library folder.
std::filesystem::path samplePath(const std::filesystem::path& root, const CategoryRecipe& category,
                                 const SubCategoryRecipe& subCategory, const SampleRecipe& sample);

} // namespace kuvaro::demo
