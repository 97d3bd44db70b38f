// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/LibraryWriter.h"

#include "tools/demo/library/SampleRenderer.h"
#include "tools/demo/library/WavFile.h"

#include <fstream>
#include <stdlib.h>
#include <system_error>

namespace kuvaro::demo {

namespace fs = std::filesystem;

// Builds the whole library in a temporary folder beside the target and renames it into place at
// the end. writeLibrary first decides whether the target may be replaced, then writeTree renders
// and writes the samples one by one, adds up the statistics and writes the marker file last. That
// marker is what a later run looks for before it replaces a folder. A failure on this path returns
// false with a text in `error`, and the temporary folder is removed if it had been created.
fs::path samplePath(const fs::path& root, const CategoryRecipe& category,
                    const SubCategoryRecipe& subCategory, const SampleRecipe& sample) {
    return root / category.name / subCategory.name / fileName(sample);
}

namespace {

bool writeTree(const Library& library, const fs::path& root, LibraryStatistics& statistics,
               std::string& error, const std::function<void(const std::string&)>& progress) {
    std::error_code code;
    for (const CategoryRecipe& category : library) {
        for (const SubCategoryRecipe& sub : category.subCategories) {
            fs::create_directories(root / category.name / sub.name, code);
            if (code) {
                error = "cannot create " + (root / category.name / sub.name).string() + ": " + code.message();
                return false;
            }
            for (const SampleRecipe& sample : sub.samples) {
                const RenderedSample rendered = renderSample(sample);
                const fs::path file = samplePath(root, category, sub, sample);
                if (!writeWav(file, rendered, error)) {
                    return false;
                }
                statistics.samples += 1;
                const std::uintmax_t bytes = fs::file_size(file, code);
                // The size only feeds the statistics, so a failed query adds 0 and the run goes
                // on.
                statistics.bytes += code ? 0 : bytes;
                statistics.seconds += static_cast<double>(rendered.frames()) / rendered.rate;
                if (progress) {
                    progress(category.name + "/" + sub.name + "/" + sample.name);
                }
            }
        }
    }
    std::ofstream marker(root / kLibraryMarker);
    marker << "Written by kuvaro-demo-library; the whole folder is replaced when it runs again.\n";
    // The text is buffered until flushed, so a full disk shows up here; left to the destructor,
    // the failure would go unreported.
    if (!marker.flush()) {
        error = "cannot write " + (root / kLibraryMarker).string();
        return false;
    }
    return true;
}

} // namespace

bool writeLibrary(const Library& library, const fs::path& out, LibraryStatistics& statistics,
                  std::string& error, const std::function<void(const std::string&)>& progress) {
    std::error_code code;
    const fs::path target = fs::absolute(out, code);
    // A path that ends in a slash, or is just the root, has an empty last part, which leaves no
    // name for the temporary folder or the rename.
    if (code || target.filename().empty()) {
        error = "cannot use " + out.string() + " as the library folder";
        return false;
    }
    const bool exists = fs::exists(target, code);
    if (exists && !fs::is_directory(target, code)) {
        error = target.string() + " exists and is not a folder";
        return false;
    }
    // An existing folder passes if it carries the marker or is empty.
    if (exists && !fs::exists(target / kLibraryMarker, code) && !fs::is_empty(target, code)) {
        error =
            target.string() + " exists and was not written by this tool; choose another folder or remove it";
        return false;
    }
    // mkdtemp does not create missing parents, so they have to exist before it runs.
    fs::create_directories(target.parent_path(), code);
    // A folder of its own beside the target, so the final rename stays on one file system.
    std::string pattern = (target.parent_path() / (target.filename().string() + ".partial-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so `pattern` holds the real folder name
    // afterwards. It makes the folder accessible to its owner alone, hence the wider permissions
    // set below.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot create a folder beside " + target.string();
        return false;
    }
    const fs::path fresh = pattern;
    // A library is read by whoever runs the plug-in, not only by its maker.
    fs::permissions(fresh,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    code);
    statistics = {};
    if (!writeTree(library, fresh, statistics, error, progress)) {
        fs::remove_all(fresh, code);
        return false;
    }
    // The old library stays until the new tree is complete. It has to go before the rename, which
    // cannot replace a folder that still has files in it.
    if (exists) {
        fs::remove_all(target, code);
    }
    fs::rename(fresh, target, code);
    if (code) {
        error = "cannot move the library into " + target.string() + ": " + code.message();
        fs::remove_all(fresh, code);
        return false;
    }
    return true;
}

} // namespace kuvaro::demo
