// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/ProgramFile.h"
#include "PluginObjectFixture.h"
#include "RecordingHost.h"
#include "support/FifoWait.h"
#include "support/HeldOpens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kuvaro {
namespace {

// Saves programs to files and loads them back, checking the bytes on disk, the program in memory
// and what the host is told. A file is a 60-byte header with big-endian numbers, followed by the
// same chunk a host would get. Many tests set a parameter to a value the file does not hold, so
// that a load which wrongly took effect would show. Others check that a file which cannot be
// opened at once holds up neither the caller nor the audio.
class ProgramFileTest : public test::PluginObjectTest {};

// A file that cannot be opened gives an empty vector, which the callers' size checks catch.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be loaded straight away.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ProgramFileName, ExtensionAppendedOnce) {
    const struct {
        const char* name;
        // The extension is matched without regard to case and needs its dot: "fxp" alone still
        // gets one, while ".fxp" is left as it is.
        const char* file;
    } cases[] = {{"song", "song.fxp"}, {"song.FXP", "song.FXP"}, {"a.fxp", "a.fxp"}, {"fxp", "fxp.fxp"},
                 {".fxp", ".fxp"},     {"x.fxpp", "x.fxpp.fxp"}, {"", ".fxp"}};
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(programFileName(name), file) << name;
    }
}

TEST_F(ProgramFileTest, SavedFileHasTheHeaderAndTheChunk) {
    char name[] = "Verse:A";
    plugin.setProgramName(name);
    plugin.setParameter(20, 0.5f);
    ASSERT_TRUE(plugin.instrument().saveProgramFile(folder.file("song").c_str()));
    const std::vector<unsigned char> bytes = readFile(folder.file("song.fxp"));
    // 60 bytes of header and a chunk of 4064 + 16 = 4080 bytes.
    ASSERT_EQ(bytes.size(), 4140u);

    // magic, byte size 4132, type, format version 1, plug-in ID, plug-in version 1, parameter count field 1,
    // the name as the host sees it (zero-padded to 28 bytes), chunk size 4080: the program, then its
    // extension
    const unsigned char fields[28] = {'C', 'c', 'n', 'K', 0,   0,   0x10, 0x24, 'F', 'P', 'C', 'h', 0, 0,
                                      0,   1,   'K', 'U', 'V', '1', 0,    0,    0,   1,   0,   0,   0, 1};
    std::array<unsigned char, 60> expected{};
    std::copy_n(fields, 28, expected.begin());
    std::copy_n("Verse-A", 7, expected.begin() + 28);
    // The last header field is the chunk size, 0x0FF0 = 4080. The byte size near the start, 0x1024
    // = 4132, is the file's 4140 bytes less the first two fields of 4 bytes each.
    expected[58] = 0x0F;
    expected[59] = 0xF0;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    EXPECT_EQ(std::memcmp(bytes.data() + 60, &plugin.instrument().program(), 4064), 0);
    const unsigned char extension[16] = {'K', 'V', 'X', 'T', 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 60 + 4064, extension, 16), 0) << "version 1, Host tempo off";

    // Loading it back into a changed program restores every byte.
    plugin.setParameter(20, 0.9f);
    char other[] = "other";
    plugin.setProgramName(other);
    ASSERT_TRUE(plugin.instrument().loadProgramFile(folder.file("song.fxp").c_str()));
    EXPECT_EQ(plugin.instrument().program().value(20), 0.5f);
    // The comparison includes the name, so it comes back from the chunk, colon and all, and not
    // from the header, which holds Verse-A.
    EXPECT_EQ(std::memcmp(bytes.data() + 60, &plugin.instrument().program(), 4064), 0);
}

TEST_F(ProgramFileTest, ForeignDamagedOrAbsurdFilesChangeNothing) {
    ASSERT_TRUE(plugin.instrument().saveProgramFile(folder.file("good.fxp").c_str()));
    const std::vector<unsigned char> good = readFile(folder.file("good.fxp"));
    // The good file was saved with the default 0 here, so 0.3 survives only if no part of a file
    // is applied.
    plugin.setParameter(7, 0.3f);

    std::vector<unsigned char> foreign = good;
    // The plug-in ID sits at byte 16, after four fields of 4 bytes.
    std::copy_n("ABCD", 4, foreign.begin() + 16);
    std::vector<unsigned char> huge = good;
    huge[56] = 0x7F; // chunk size near 2 GiB
    std::vector<unsigned char> longer = good;
    // The size field becomes 0x20F0 = 8432, while only 4080 bytes follow the header.
    longer[58] = 0x20; // claims more than the file holds
    // 40 bytes end inside the header, before the chunk size can be read.
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 40);
    std::vector<unsigned char> empty = good;
    std::fill_n(empty.begin() + 56, 4, 0); // a chunk size of 0: no program to load

    const struct {
        const char* name;
        const std::vector<unsigned char>* bytes;
    } cases[] = {{"foreign.fxp", &foreign},
                 {"huge.fxp", &huge},
                 {"longer.fxp", &longer},
                 {"truncated.fxp", &truncated},
                 {"empty-chunk.fxp", &empty}};
    for (const auto& [name, bytes] : cases) {
        writeFile(folder.file(name), *bytes);
        EXPECT_FALSE(plugin.instrument().loadProgramFile(folder.file(name).c_str())) << name;
        EXPECT_EQ(plugin.instrument().program().value(7), 0.3f) << name;
    }
    EXPECT_FALSE(plugin.instrument().loadProgramFile(folder.file("missing.fxp").c_str()));
    // A save does not create missing folders; it fails.
    EXPECT_FALSE(plugin.instrument().saveProgramFile(folder.file("no/such/folder/x").c_str()));
}

TEST_F(ProgramFileTest, FifoChosenForALoadOrASaveIsRefusedAtOnce) {
    // An ordinary open of a FIFO waits for its other end, and a save waits with the audio held.
    const std::string fifo = folder.file("pipe.fxp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    plugin.setParameter(7, 0.3f);
    const struct {
        const char* what;
        std::function<bool()> action;
    } cases[] = {
        {"a load", [&] { return plugin.instrument().loadProgramFile(fifo.c_str()); }},
        {"a save", [&] { return plugin.instrument().saveProgramFile(fifo.c_str()); }},
        {"a save while a reader has it open",
         [&] {
             // O_NONBLOCK lets the reading end open without a writer. With a reader present,
             // opening the FIFO for writing succeeds at once, so the save cannot count on a failed
             // open and has to refuse the file for what it is.
             const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
             EXPECT_GE(reader, 0);
             const bool saved = plugin.instrument().saveProgramFile(fifo.c_str());
             ::close(reader);
             return saved;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool succeeded = false;
        // The action runs inside a helper that notices a wait on the FIFO, so a blocking open is
        // reported as a failed expectation.
        EXPECT_TRUE(test::returnsWithoutWaiting(fifo, [&] { succeeded = c.action(); }))
            << "waited on the FIFO";
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(plugin.instrument().program().value(7), 0.3f);
        struct stat status {};
        EXPECT_EQ(::stat(fifo.c_str(), &status), 0);
        // A save that wrote a new file and moved it over the path would return quickly too, but
        // would replace the FIFO.
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays in place";
    }
    // The plug-in still saves and loads a file beside it.
    ASSERT_TRUE(plugin.instrument().saveProgramFile(folder.file("beside").c_str()));
    EXPECT_TRUE(plugin.instrument().loadProgramFile(folder.file("beside.fxp").c_str()));
}

TEST_F(ProgramFileTest, FileIsOpenedWithTheAudioFree) {
    // A save or a load that waits on its file (a slow disk, a network folder) must not keep the audio muted.
    const std::string held = folder.file("held");
    std::filesystem::create_directory(held);
    plugin.setParameter(7, 0.3f);
    // The file for the load case is saved before opens in the folder are held, so this save is not
    // itself stopped.
    ASSERT_TRUE(plugin.instrument().saveProgramFile((held + "/load.fxp").c_str()));
    test::HeldOpens opens(held);
    if (!opens.available()) {
        GTEST_SKIP() << "holding opens wants fanotify and root";
    }
    const struct {
        const char* what;
        std::function<bool()> action;
    } cases[] = {
        {"a save", [&] { return plugin.instrument().saveProgramFile((held + "/save.fxp").c_str()); }},
        {"a load", [&] { return plugin.instrument().loadProgramFile((held + "/load.fxp").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The action runs on another thread because its open is held up; this thread has to stay
        // free to look at the guard meanwhile.
        auto done = std::async(std::launch::async, c.action);
        // The check runs while the open is still pending. A depth of 0 means that the action has
        // not entered the audio guard at that point.
        EXPECT_TRUE(opens.holdNext([&] { EXPECT_EQ(plugin.instrument().audioGuard().depth(), 0); }))
            << "the file was never opened";
        EXPECT_TRUE(done.get());
    }
    EXPECT_EQ(plugin.instrument().program().value(7), 0.3f);
}

TEST_F(ProgramFileTest, ShortChunkInAFileIsApplied) {
    // Other header fields are not checked; a chunk shorter than a program changes just its bytes.
    ProgramFileHeader header = makeProgramFileHeader("", 36);
    std::vector<unsigned char> bytes(header.begin(), header.end());
    bytes.resize(60 + 36, 0);
    std::memcpy(&bytes[60], "short", 6);
    const float value = 0.6f;
    std::memcpy(&bytes[60 + 32], &value, 4);
    // The magic is overwritten on purpose: the file must load without it.
    std::copy_n("XXXX", 4, bytes.begin());
    writeFile(folder.file("short.fxp"), bytes);
    ASSERT_TRUE(plugin.instrument().loadProgramFile(folder.file("short.fxp").c_str()));
    EXPECT_STREQ(plugin.instrument().program().name, "short");
    EXPECT_EQ(plugin.instrument().program().value(0), 0.6f);
    // The second value lies beyond the chunk and keeps its default of 1.
    EXPECT_EQ(plugin.instrument().program().value(1), 1.0f);
}

TEST(ProgramFileHost, LoadedFileIsReportedToTheHostAndAFailedOneIsNot) {
    test::TempFolder folder;
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    // The host is declared before the plug-in, so it is still there for calls made while the
    // plug-in is destroyed.
    test::RecordingHost host;
    PlayerPlugin plugin{test::RecordingHost::callback};
    plugin.setParameter(40, 0.5f);
    ASSERT_TRUE(plugin.instrument().saveProgramFile(folder.file("song").c_str()));
    plugin.setParameter(40, 0.75f);
    // Forgets the calls made so far, so that those counted below come from the load alone.
    host.clear();

    ASSERT_TRUE(plugin.instrument().loadProgramFile(folder.file("song.fxp").c_str()));
    EXPECT_EQ(host.calls(audioMasterUpdateDisplay).size(), 1u);
    const std::vector<test::HostCall> automated = host.calls(audioMasterAutomate);
    // Only parameter 40 differs between the file and the current program, 0.5 against 0.75, so it
    // is the only one reported and the unchanged ones are not.
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, 40);
    EXPECT_EQ(automated[0].value, 0.5f);

    host.clear();
    EXPECT_FALSE(plugin.instrument().loadProgramFile(folder.file("missing.fxp").c_str()));
    EXPECT_TRUE(host.all().empty());
}

} // namespace
} // namespace kuvaro
