// SPDX-License-Identifier: GPL-2.0-or-later
// What the content tool does to the files it writes: never a damaged or half-written library or WAV, whether
// the disk fills or the tool is stopped, and never a file replaced that the user did not mean to lose.
#include "ContentToolRun.h"
#include "content/ZbkWriter.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <thread>

extern char** environ;

namespace kuvaro {
namespace {

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files in folder whose names start with a dot: what a temporary file beside a target looks like.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with('.')) {
            names.push_back(entry.path().string());
        }
    }
    return names;
}

// A library of samples of the given lengths (mono, 44100 Hz), one sub-category each.
void writeLibrary(const std::string& file, const std::vector<std::size_t>& lengths) {
    ZbkWriter writer;
    writer.addCategory("Cat");
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        writer.addSubCategory(0, "Sub" + std::to_string(i));
        writer.addSample(0, static_cast<int>(i), {"S" + std::to_string(i), 120.0f, 44100, false},
                         {std::vector<std::int16_t>(lengths[i], static_cast<std::int16_t>(i + 1))});
    }
    ASSERT_TRUE(writer.write(file));
}

// A file size limit of 64 KiB for the tool: writes past it fail as on a full disk. (sh counts the limit in
// blocks of 512 bytes.)
const std::string kFullDisk = "ulimit -f 128; ";

class ContentToolFiles : public ::testing::Test {
protected:
    void SetUp() override {
        writeSource(source / "Drums" / "Kit" / "Kick 120bpm.wav", 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                    441);
    }
    test::TempFolder folder;
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    const fs::path source = folder.path() / "source";
    const std::string library = folder.file("lib.zbk");
};

TEST_F(ContentToolFiles, BuildReplacesOnlyALibraryUnlessForced) {
    writeLibrary(folder.file("old.zbk"), {10});
    fs::create_directories(folder.path() / "out");
    const fs::path notes = folder.path() / "out" / "notes.txt";
    const fs::path readOnly = folder.path() / "out" / "read-only.zbk";
    const fs::path link = folder.path() / "out" / "link.zbk";
    const struct {
        const char* what;
        fs::path output;
        fs::path victim; // the file that must stay as it was
        const char* reason;
    } cases[] = {
        {"a source file", source / "Drums" / "Kit" / "Kick 120bpm.wav",
         source / "Drums" / "Kit" / "Kick 120bpm.wav", "lies inside the source folder"},
        {"a library inside the source folder", source / "Drums" / "lib.zbk", source / "Drums" / "lib.zbk",
         "lies inside the source folder"},
        {"a text file", notes, notes, "notes.txt is not a content library"},
        {"a read-only library", readOnly, readOnly, "read-only.zbk is read-only"},
        {"a link to a text file", link, notes, "link.zbk (a link to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp(); // the source file itself may have been replaced by the case before
        std::ofstream(notes) << "my notes";
        fs::copy_file(folder.file("old.zbk"), source / "Drums" / "lib.zbk",
                      fs::copy_options::overwrite_existing);
        fs::remove(readOnly);
        fs::copy_file(folder.file("old.zbk"), readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::remove(link);
        fs::create_symlink(notes, link);
        const std::string before = contents(c.victim);

        ToolRun run = runTool("build " + source.string() + " -o \"" + c.output.string() + "\"", folder);
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("pass --force"), std::string::npos) << run.output;
        EXPECT_EQ(contents(c.victim), before);

        run = runTool("build " + source.string() + " -o \"" + c.output.string() + "\" --force", folder);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(runTool("verify \"" + c.victim.string() + "\"", folder).status, 0);
        EXPECT_TRUE(hiddenFiles(folder.path()).empty());
    }
    // The link stays a link; what it leads to is the new library.
    EXPECT_TRUE(fs::is_symlink(link));
    // An existing library, or no file at all, needs no --force.
    for (const std::string& output : {library, library}) {
        const ToolRun run = runTool("build " + source.string() + " -o " + output, folder);
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

// What is in the output folder already stays: a recording of the user's, a file a link leads to, a folder
// a link leads to. Refused, extract writes nothing at all; with --force it replaces and follows as build
// does.
TEST_F(ContentToolFiles, ExtractReplacesNothingAndFollowsNoLinkUnlessForced) {
    writeLibrary(library, {100, 200});
    const fs::path out = folder.path() / "out";
    const fs::path elsewhere = folder.path() / "elsewhere";
    const fs::path first = out / "Cat" / "Sub0" / "S0.wav";
    const struct {
        const char* what;
        std::function<void()> arrange;
        fs::path victim; // must keep its content, or stay absent when it had none
        std::string reason;
    } cases[] = {
        {"a recording of the same name",
         [&] {
             fs::create_directories(first.parent_path());
             std::ofstream(first) << "original 96 kHz take";
         },
         first, first.string() + " exists"},
        {"a link to a recording elsewhere",
         [&] {
             fs::create_directories(first.parent_path());
             std::ofstream(elsewhere / "take.wav") << "original 96 kHz take";
             fs::create_symlink(elsewhere / "take.wav", first);
         },
         elsewhere / "take.wav", first.string() + " exists"},
        {"a link that leads nowhere yet",
         [&] {
             fs::create_directories(first.parent_path());
             fs::create_symlink(elsewhere / "new.wav", first);
         },
         elsewhere / "new.wav", first.string() + " exists"},
        {"a category folder that is a link",
         [&] {
             fs::create_directories(out);
             fs::create_directories(elsewhere / "folder");
             fs::create_directory_symlink(elsewhere / "folder", out / "Cat");
         },
         elsewhere / "folder" / "Sub1" / "S1.wav", (out / "Cat").string() + " is a symbolic link"},
        {"a sub-category folder that is a link",
         [&] {
             fs::create_directories(out / "Cat");
             fs::create_directories(elsewhere / "folder");
             fs::create_directory_symlink(elsewhere / "folder", out / "Cat" / "Sub1");
         },
         elsewhere / "folder" / "S1.wav", (out / "Cat" / "Sub1").string() + " is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        c.arrange();
        const bool existed = fs::exists(c.victim);
        const std::string before = existed ? contents(c.victim) : "";

        ToolRun run = runTool("extract " + library + " " + out.string(), folder);
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("pass --force"), std::string::npos) << run.output;
        EXPECT_EQ(fs::exists(c.victim), existed);
        if (existed) {
            EXPECT_EQ(contents(c.victim), before);
        }
        // Nothing else was written either.
        for (const fs::path& other : {out / "Cat" / "Sub1" / "S1.wav", elsewhere / "folder" / "S1.wav"}) {
            EXPECT_FALSE(fs::exists(other) && other != c.victim) << other;
        }

        run = runTool("extract " + library + " " + out.string() + " --force", folder);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readAudio(c.victim).info.frames, c.victim.filename() == "S1.wav" ? 200 : 100);
        EXPECT_TRUE(hiddenFiles(folder.path()).empty());
    }
}

// A library is as readable as any file the user makes: 0666 less the umask, not mkstemp's private 0600.
TEST_F(ContentToolFiles, BuiltLibraryHasTheUsersFileMode) {
    for (const mode_t mask : {022, 077, 002, 0}) {
        SCOPED_TRACE(mask);
        fs::remove(library);
        char setup[32];
        std::snprintf(setup, sizeof setup, "umask %03o; ", static_cast<unsigned>(mask));
        const ToolRun run = runTool("build " + source.string() + " -o " + library, folder, setup);
        ASSERT_EQ(run.status, 0) << run.output;
        struct stat status {};
        ASSERT_EQ(::stat(library.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
    }
}

TEST_F(ContentToolFiles, InstallOnAFullDiskKeepsTheInstalledLibrary) {
    const fs::path installed = folder.path() / "content" / "KUVARO-DEMO.zbk";
    writeLibrary(folder.file("small.zbk"), {100});
    writeLibrary(folder.file("large.zbk"), {20000, 20000, 20000}); // about 120 KB
    ToolRun run =
        runTool("install " + folder.file("small.zbk") + " " + installed.parent_path().string(), folder);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string small = contents(installed);

    run = runTool("install " + folder.file("large.zbk") + " " + installed.parent_path().string(), folder,
                  kFullDisk);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("disk full"), std::string::npos) << run.output;
    EXPECT_EQ(contents(installed), small);
    EXPECT_TRUE(hiddenFiles(installed.parent_path()).empty());

    run = runTool("install " + folder.file("large.zbk") + " " + installed.parent_path().string(), folder);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(contents(installed), contents(folder.file("large.zbk")));
}

TEST_F(ContentToolFiles, BuildAndExtractOnAFullDiskLeaveOnlyWholeFiles) {
    writeLibrary(library, {1000, 40000, 2000}); // the second sample alone is past the limit
    const fs::path out = folder.path() / "out";
    ToolRun run = runTool("extract " + library + " " + out.string(), folder, kFullDisk);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot extract " + (out / "Cat" / "Sub1" / "S1.wav").string()),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(out / "Cat" / "Sub1" / "S1.wav"));
    EXPECT_TRUE(hiddenFiles(out).empty());
    for (const auto& [name, frames] : {std::pair{"Sub0/S0.wav", 1000}, std::pair{"Sub2/S2.wav", 2000}}) {
        const Audio audio = readAudio(out / "Cat" / name);
        EXPECT_EQ(audio.info.frames, frames) << name;
    }

    writeSource(source / "Drums" / "Kit" / "Long 120bpm.wav", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                44100);
    run = runTool("build " + source.string() + " -o " + library, folder, kFullDisk);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_EQ(runTool("verify " + library, folder).status, 0); // the old library, untouched
    EXPECT_TRUE(hiddenFiles(folder.path()).empty());
}

// Stopped while it reads its sources, build leaves neither a library nor its temporary file.
TEST_F(ContentToolFiles, BuildStoppedBySignalLeavesNothing) {
    // Ten seconds at 48 kHz: converting them to 44.1 kHz keeps the tool busy for a good half second.
    writeSource(source / "Drums" / "Kit" / "Long 120bpm.wav", 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                480000);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::string tool = KUVARO_ZBK_TOOL, command = "build", from = source.string(), dashO = "-o";
        std::string output = library;
        char* argv[] = {tool.data(), command.data(), from.data(), dashO.data(), output.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
        bool started = false;
        for (int wait = 0; wait < 20000 && !started; ++wait) {
            started = !hiddenFiles(folder.path()).empty();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_TRUE(started);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(hiddenFiles(folder.path()).empty());
        EXPECT_FALSE(fs::exists(library));
    }
}

} // namespace
} // namespace kuvaro
