// SPDX-License-Identifier: GPL-2.0-or-later
// The folder tree a library is built from: categories are the folders of the source folder, sub-categories
// their folders, samples the audio files in those, all in case-insensitive name order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kuvaro::zbk {

struct SourceSample {
    std::filesystem::path file;
    std::string name; // as stored: the file name without extension, cut to the record's 23 bytes
    double tempo = 0.0;
};

struct SourceSubCategory {
    std::filesystem::path folder;
    std::string name;
    std::vector<SourceSample> samples;
};

struct SourceCategory {
    std::filesystem::path folder;
    std::string name;
    std::vector<SourceSubCategory> subCategories;
};

struct SourceTree {
    std::filesystem::path root; // the source folder
    std::vector<SourceCategory> categories;
    std::vector<std::string> warnings;
    std::size_t sampleCount() const;
};

// The tempo a file name gives with a "NNNbpm" or "NNN bpm" part (case-insensitive, decimals allowed,
// "-NNNbpm" negative), if any; it may lie outside the range a library sample may have.
std::optional<double> tempoFromName(const std::string& name);

// Whether a recording may have the tempo (kMinRecordTempo..kMaxRecordTempo), and that range as text.
bool tempoInRange(double tempo);
std::string tempoRange();

// Whether two names compare as lower-case letters, a name that is a prefix of another first.
bool caseInsensitiveLess(const std::string& a, const std::string& b);

// The name shortened to what a record holds (23 bytes, cut where a UTF-8 character ends).
std::string storedName(const std::string& name);

// Scans the source folder. defaultTempo (0 for none) serves files whose names give no tempo. On failure
// (limits, a missing tempo or one out of range) returns false and error names the file or folder at fault;
// nothing is read but names and folder structure.
bool scanSourceTree(const std::filesystem::path& root, double defaultTempo, SourceTree& tree,
                    std::string& error);

} // namespace kuvaro::zbk
