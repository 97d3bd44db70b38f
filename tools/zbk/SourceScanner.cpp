// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/SourceScanner.h"

#include "content/RecordName.h"
#include "record/ZbkRecords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kuvaro::zbk {
namespace fs = std::filesystem;
namespace {

// Walks a source folder three levels deep, categories, sub-categories and audio files, and fills a
// SourceTree from names alone, without opening a recording. For each folder scanSourceTree calls
// limitedEntries, which lists and sorts through sortedEntries and then checks the limit. Names
// pass through nameFor, and tempoFromName looks for a tempo in a file's stem. The first failure
// sets error and ends the scan with the tree possibly part filled, while a shortened name only
// adds a warning.
constexpr const char* kAudioExtensions[] = {".wav",  ".wave", ".aif", ".aiff",
                                            ".aifc", ".flac", ".ogg", ".oga"};

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for the negative
// values a plain char may hold in non-ASCII text.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Judges by the extension alone, never by content. The extension is lowered first, so "Kick.WAV"
// matches ".wav"; entries in the table must therefore be lower-case.
bool isAudioFile(const fs::path& file) {
    const std::string extension = lower(file.extension().string());
    return std::any_of(std::begin(kAudioExtensions), std::end(kAudioExtensions),
                       [&](const char* known) { return extension == known; });
}

// Skips names such as ".git" or "._kick.wav", which would otherwise count towards the limits and
// end up in the library.
bool hidden(const fs::path& path) {
    return path.filename().string().starts_with('.');
}

// The entries of a folder that pass the filter, sorted by name without regard to case.
bool sortedEntries(const fs::path& folder, bool folders, std::vector<fs::path>& entries, std::string& error) {
    std::error_code code;
    // The error_code overload turns a folder that cannot be opened into a message instead of an
    // exception.
    fs::directory_iterator it(folder, code);
    if (code) {
        error = "cannot read the folder " + folder.string() + ": " + code.message();
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        if (hidden(entry.path())) {
            continue;
        }
        std::error_code typeCode;
        // Both tests follow symbolic links, so a linked folder or file counts as its target. A
        // link that leads nowhere is neither and is left out without an error.
        const bool isFolder = entry.is_directory(typeCode);
        const bool isFile = entry.is_regular_file(typeCode);
        if ((folders && isFolder) || (!folders && isFile && isAudioFile(entry.path()))) {
            entries.push_back(entry.path());
        }
    }
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        const std::string na = a.filename().string(), nb = b.filename().string();
        // Directory iteration has no defined order. Names that differ only in case, such as
        // "Kick.wav" and "kick.wav", tie in the first test, so plain byte order decides and the
        // upper-case one comes first. This keeps the order the same from run to run.
        return caseInsensitiveLess(na, nb) || (!caseInsensitiveLess(nb, na) && na < nb);
    });
    return true;
}

// The sorted entries of a folder, refused with a message naming the folder when there are more than limit.
bool limitedEntries(const fs::path& folder, bool folders, int limit, const char* what,
                    std::vector<fs::path>& entries, std::string& error) {
    if (!sortedEntries(folder, folders, entries, error)) {
        return false;
    }
    // Exactly limit entries are still accepted.
    if (entries.size() > static_cast<std::size_t>(limit)) {
        // The caller's what supplies the middle of the sentence, including the start of its second
        // half: "... category folders; a library" is followed here by "holds at most".
        error = folder.string() + " holds " + std::to_string(entries.size()) + " " + what +
                " holds at most " + std::to_string(limit);
        return false;
    }
    return true;
}

// Shortens a name to what a record holds and notes it in warnings when that changed anything. The
// path is passed along so that the warning points to the file or folder on disk.
std::string nameFor(const std::string& name, const fs::path& path, std::vector<std::string>& warnings) {
    const std::string stored = storedName(name);
    if (stored != name) {
        warnings.push_back("the name of " + path.string() + " is longer than " +
                           std::to_string(kMaxNameLength) + " bytes a record holds; stored as \"" + stored +
                           "\"");
    }
    return stored;
}

} // namespace

std::size_t SourceTree::sampleCount() const {
    std::size_t count = 0;
    for (const SourceCategory& category : categories) {
        for (const SourceSubCategory& sub : category.subCategories) {
            count += sub.samples.size();
        }
    }
    return count;
}

std::optional<double> tempoFromName(const std::string& name) {
    // The first "NNN bpm" or "NNNbpm" (up to three digits, decimals allowed) not preceded by a digit or a
    // dot. A minus sign right before the number makes it negative, unless it joins the number to a word
    // ("Funk-96bpm").
    const std::string text = lower(name);
    // A "bpm" without a well-formed number before it does not end the search: "bpm loop 90bpm"
    // fails at the first hit and gives 90 at the second.
    for (std::size_t at = text.find("bpm"); at != std::string::npos; at = text.find("bpm", at + 1)) {
        std::size_t end = at;
        // Only one space is skipped. With two spaces the number comes out empty and this hit is
        // passed over.
        if (end > 0 && text[end - 1] == ' ') {
            --end;
        }
        std::size_t start = end;
        // Takes in the whole run of digits and dots, so that "1234bpm" is seen as four digits and
        // refused below, not read as 234.
        while (start > 0 &&
               (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.')) {
            --start;
        }
        const std::string number = text.substr(start, end - start);
        const std::size_t dot = number.find('.');
        const std::size_t whole = dot == std::string::npos ? number.size() : dot;
        // "97.5" has two whole digits and passes. ".5" has none, "97." has nothing after its dot
        // and "1.2.3" has a second dot, so all three are refused.
        const bool wellFormed = whole >= 1 && whole <= 3 &&
                                number.find('.', whole + 1) == std::string::npos &&
                                (dot == std::string::npos || dot + 1 < number.size());
        if (wellFormed) {
            // In "-96bpm" the minus opens the name and in "loop -96bpm" it follows a space, so
            // both are negative. In "funk-96bpm" it follows a letter and is only a hyphen.
            const bool negative = start > 0 && text[start - 1] == '-' &&
                                  (start == 1 || !std::isalnum(static_cast<unsigned char>(text[start - 2])));
            const double tempo = std::strtod(number.c_str(), nullptr);
            return negative ? -tempo : tempo;
        }
    }
    return std::nullopt;
}

bool tempoInRange(double tempo) {
    // Both ends belong to the range. NaN fails the comparisons and is out of range.
    return tempo >= kMinRecordTempo && tempo <= kMaxRecordTempo;
}

std::string tempoRange() {
    // The casts keep to_string from printing six decimals.
    return std::to_string(static_cast<int>(kMinRecordTempo)) + " to " +
           std::to_string(static_cast<int>(kMaxRecordTempo)) + " bpm";
}

bool caseInsensitiveLess(const std::string& a, const std::string& b) {
    // Equal names give false both ways, as std::sort requires of a comparison.
    return lower(a) < lower(b);
}

std::string storedName(const std::string& name) {
    return name.substr(0, storedNameLength(name));
}

bool scanSourceTree(const fs::path& root, double defaultTempo, SourceTree& tree, std::string& error) {
    // Starts from an empty tree, so nothing from an earlier scan of the same object remains.
    tree = SourceTree{};
    tree.root = root;
    std::error_code code;
    if (!fs::is_directory(root, code)) {
        error = root.string() + " is not a folder";
        return false;
    }
    std::vector<fs::path> categoryFolders;
    if (!limitedEntries(root, true, kMaxCategories, "category folders; a library", categoryFolders, error)) {
        return false;
    }
    for (const fs::path& categoryFolder : categoryFolders) {
        SourceCategory category{
            categoryFolder, nameFor(categoryFolder.filename().string(), categoryFolder, tree.warnings), {}};
        std::vector<fs::path> subFolders;
        // Only folders are listed on the two upper levels; an audio file lying directly in the
        // root or in a category folder is ignored without a warning.
        if (!limitedEntries(categoryFolder, true, kMaxSubCategories, "sub-category folders; a category",
                            subFolders, error)) {
            return false;
        }
        for (const fs::path& subFolder : subFolders) {
            SourceSubCategory sub{
                subFolder, nameFor(subFolder.filename().string(), subFolder, tree.warnings), {}};
            std::vector<fs::path> files;
            if (!limitedEntries(subFolder, false, kMaxSamples, "audio files; a sub-category", files, error)) {
                return false;
            }
            for (const fs::path& file : files) {
                // The stem loses only the last extension, so "Kick 97.5bpm.wav" keeps its decimal
                // tempo.
                const std::string stem = file.stem().string();
                const std::optional<double> tempo = tempoFromName(stem);
                if (!tempo && !(defaultTempo > 0.0)) {
                    error = file.string() + " has no tempo: name it with \"NNNbpm\" or pass --tempo BPM";
                    return false;
                }
                // Checks only a tempo taken from the name. The default is the caller's to check,
                // as build() does when it reads --tempo.
                if (tempo && !tempoInRange(*tempo)) {
                    std::ostringstream shown;
                    // The stream prints a tempo of 1000 as "1000", where to_string would print
                    // "1000.000000".
                    shown << *tempo;
                    error = file.string() + " names a tempo of " + shown.str() +
                            " bpm; a library sample has " + tempoRange();
                    return false;
                }
                sub.samples.push_back(
                    {file, nameFor(stem, file, tree.warnings), tempo ? *tempo : defaultTempo});
            }
            // A folder without audio files is still added, as a sub-category with no samples.
            category.subCategories.push_back(std::move(sub));
        }
        tree.categories.push_back(std::move(category));
    }
    return true;
}

} // namespace kuvaro::zbk
