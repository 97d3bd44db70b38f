// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-zbk: builds, lists, checks and unpacks content libraries, and installs one for the plug-in.
#include "content/ContentFile.h"
#include "platform/Registry.h"
#include "tools/zbk/AtomicFile.h"
#include "tools/zbk/LibraryBuilder.h"
#include "tools/zbk/LibraryInspector.h"
#include "tools/zbk/SourceScanner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kuvaro::zbk;

// Runs the command line tool: main picks a command by its name and argument count, and the
// command's result becomes the exit status, 0 for success, 1 for a failure and 2 along with the
// usage text. build scans the whole source tree before it starts on the output. install checks the
// library, copies it by way of an AtomicFile and records the folder last, so a failed check or
// copy leaves the recorded setting as it was. Requested help goes to standard output, while usage
// shown for a wrong call goes to standard error.
int usage(std::ostream& out, int status) {
    out << "usage: kuvaro-zbk build SOURCE_DIR -o FILE [--scramble] [--tempo BPM] [--force]\n"
           "       kuvaro-zbk list FILE\n"
           "       kuvaro-zbk verify FILE\n"
           "       kuvaro-zbk extract FILE OUT_DIR [--force]\n"
           "       kuvaro-zbk install FILE FOLDER\n"
           "  build    categories are the folders of SOURCE_DIR, sub-categories their folders, samples the\n"
           "           audio files in those (WAV, AIFF, FLAC, Ogg), in case-insensitive name order; a "
           "sample's\n"
           "           tempo comes from \"NNNbpm\" in its name, else from --tempo; an existing FILE that is "
           "not\n"
           "           a content library, is read-only or lies in SOURCE_DIR is replaced only with --force\n"
           "  list     the library's tree with tempo, rate, length and channels\n"
           "  verify   every check the plug-in's reader makes, and that every sample's audio reads back\n"
           "  extract  every sample back as a 16-bit WAV file in the same folder tree; nothing is written\n"
           "           when a file is there already or a folder in OUT_DIR is a link, unless --force\n"
           "  install  copies FILE into FOLDER as "
        << kuvaro::kContentFileName << " and makes FOLDER the plug-in's content folder\n";
    return status;
}

// Returns the failure status, so that a command can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "kuvaro-zbk: " << message << "\n";
    return 1;
}

// Reads options and the source folder in any order, then scans, prints warnings and builds. The
// first problem ends the command.
int build(const std::vector<std::string>& args) {
    std::string source, output;
    BuildOptions options;
    // A progress bar redraws its line, which only a terminal shows as intended.
    options.progress = ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
    options.warnings = &std::cerr;
    // Zero stays when --tempo is not given, and scanSourceTree takes it as no default.
    double tempo = 0.0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            // Steps on to the option's value; the bounds test comes before the value is read, as
            // the option may be the last argument.
            if (++i >= args.size()) {
                return fail("-o needs a file name");
            }
            output = args[i];
        } else if (args[i] == "--scramble") {
            options.scramble = true;
        } else if (args[i] == "--force") {
            options.force = true;
        } else if (args[i] == "--tempo") {
            char* end = nullptr;
            // The order inside the condition matters: the index is checked first, then strtod sets
            // end, and only then is *end read. Text left after the number, as in "120x", refuses
            // the value, and so does a tempo out of range.
            if (++i >= args.size() || (tempo = std::strtod(args[i].c_str(), &end), *end != 0) ||
                !tempoInRange(tempo)) {
                return fail("--tempo needs a tempo of " + tempoRange());
            }
        } else if (source.empty() && !args[i].starts_with("-")) {
            source = args[i];
        } else {
            return fail("unexpected argument " + args[i]);
        }
    }
    if (source.empty() || output.empty()) {
        return usage(std::cerr, 2);
    }
    SourceTree tree;
    std::string error;
    if (!scanSourceTree(source, tempo, tree, error)) {
        return fail(error);
    }
    // Printed only once the scan has succeeded; a failed scan reports its error alone.
    for (const std::string& warning : tree.warnings) {
        std::cerr << "kuvaro-zbk: warning: " << warning << "\n";
    }
    if (!buildLibrary(tree, output, options, error)) {
        return fail(error);
    }
    std::size_t subCategories = 0;
    for (const SourceCategory& category : tree.categories) {
        subCategories += category.subCategories.size();
    }
    std::cout << "wrote " << output << ": " << tree.categories.size() << " categories, " << subCategories
              << " sub-categories, " << tree.sampleCount() << " samples"
              << (options.scramble ? ", scrambled" : "") << "\n";
    return 0;
}

// Copies the whole of from over to; false with error set when a read or write fails.
bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    // The target is opened only when the source could be, so a missing source does not empty or
    // create the target.
    std::FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    bool copied = in && out;
    char buffer[1 << 16];
    // A short write clears copied and ends the loop. A read of 0 bytes ends it too, at the end of
    // the file or on an error.
    for (std::size_t n; copied && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        copied = std::fwrite(buffer, 1, n, out) == n;
    }
    // Tells a read error from the end of the file, since fread returns 0 for both.
    copied = copied && !std::ferror(in);
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first. The
    // file is closed whether or not the copy succeeded.
    if (out && std::fclose(out) != 0) {
        copied = false;
    }
    if (in) {
        std::fclose(in);
    }
    if (!copied) {
        error = "cannot copy " + from + " to " + to + " (is the disk full?)";
    }
    return copied;
}

int install(const std::string& file, const std::string& folder) {
    // A library that fails the check is not copied, and the content folder setting is not touched.
    if (verifyLibrary(file, std::cout, std::cerr) != 0) {
        return 1;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    AtomicFile target(fs::path(folder) / kuvaro::kContentFileName);
    // When FILE already is the library inside FOLDER there is nothing to copy, and only the
    // setting is written. If the target does not exist yet, equivalent gives false and the copy
    // goes ahead.
    if (!fs::equivalent(file, target.target(), code)) {
        std::string error;
        // The order matters: the bytes go to the temporary path after open and become the target
        // only with commit. A failure at one step skips those after it and leaves its message in
        // error.
        if (!target.open(error) || !copyFile(file, target.temporaryPath(), error) || !target.commit(error)) {
            return fail(error);
        }
    }
    // Made absolute because the setting outlives this process and its working directory. A
    // trailing slash survives normalising, so one is added only when missing.
    std::string path = fs::absolute(folder).lexically_normal().string();
    if (path.back() != '/') {
        path += '/';
    }
    // The length is tested with the slash included: the longest path accepted has
    // kRegistryTextSize - 2 characters.
    if (path.size() >= kuvaro::kRegistryTextSize - 1 ||
        !kuvaro::writeRegistryString("Software\\Drumbel\\KUVARO Demo\\", "ContentPath", path.c_str())) {
        return fail("cannot record " + path + " as the content folder");
    }
    std::cout << "content folder: " << path << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(std::cerr, 2);
    }
    const std::string command = argv[1];
    // With argc at least 2 this range is valid, and empty when only the command was given.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        return usage(std::cout, 0);
    }
    if (command == "build") {
        return build(args);
    }
    if (command == "list" && args.size() == 1) {
        return listLibrary(args[0], std::cout, std::cerr);
    }
    if (command == "verify" && args.size() == 1) {
        return verifyLibrary(args[0], std::cout, std::cerr);
    }
    // The third argument can only be --force here, so the count alone tells extractLibrary whether
    // to force.
    if (command == "extract" && (args.size() == 2 || (args.size() == 3 && args[2] == "--force"))) {
        return extractLibrary(args[0], args[1], args.size() == 3, std::cout, std::cerr);
    }
    if (command == "install" && args.size() == 2) {
        return install(args[0], args[1]);
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments.
    return usage(std::cerr, 2);
}
