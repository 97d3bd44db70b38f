// SPDX-License-Identifier: GPL-2.0-or-later
// 16-bit PCM WAV files, through libsndfile.
#pragma once

#include "tools/demo/library/SampleRenderer.h"

#include <filesystem>
#include <string>

namespace kuvaro::demo {

// Writes the sample; on failure returns false with a message that names the file.
bool writeWav(const std::filesystem::path& file, const RenderedSample& sample, std::string& error);

// Reads a 16-bit file back (any channel count and rate libsndfile knows); false with a message on failure.
bool readWav(const std::filesystem::path& file, RenderedSample& sample, std::string& error);

} // namespace kuvaro::demo
