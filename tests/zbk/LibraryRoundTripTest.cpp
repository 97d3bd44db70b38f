// SPDX-License-Identifier: GPL-2.0-or-later
// The content tool as a user runs it: build, verify, list and extract, and the damaged inputs it must refuse
// without leaving a partial library behind.
#include "ContentToolRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

// Each source sits two folders deep, which the tool takes as category and sub-category, and
// carries its tempo in its name. One set of sources serves both library kinds; each pass writes
// its own library and output folder, so the second cannot pass on files the first left behind.
TEST(ContentTool, BuildVerifyListExtractRoundTrip) {
    test::TempFolder folder;
    const fs::path source = folder.path() / "source";
    writeSource(source / "Drums" / "Kit" / "Mono 120bpm.wav", 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                4410);
    writeSource(source / "Drums" / "Kit" / "Stereo 96bpm.wav", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                3000);
    // The Keys sources each need converting in some way: rate and bit depth here, a float AIFF and
    // a half-rate FLAC below.
    writeSource(source / "Keys" / "EP" / "Hi 24 90bpm.wav", 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 4800);
    writeSource(source / "Keys" / "EP" / "Float 100bpm.aiff", 44100, 1, SF_FORMAT_AIFF | SF_FORMAT_FLOAT,
                2000);
    writeSource(source / "Keys" / "Lo" / "Low 80bpm.flac", 22050, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2205);

    for (const bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled" : "plain");
        const std::string library = folder.file(scramble ? "s.zbk" : "p.zbk");
        ToolRun run =
            runTool("build " + source.string() + " -o " + library + (scramble ? " --scramble" : ""), folder);
        ASSERT_EQ(run.status, 0) << run.output;
        // Drums and Keys are the categories, Kit, EP and Lo the sub-categories, with two, two and
        // one samples in them.
        EXPECT_NE(run.output.find("2 categories, 3 sub-categories, 5 samples"), std::string::npos)
            << run.output;

        run = runTool("verify " + library, folder);
        EXPECT_EQ(run.status, 0) << run.output;
        run = runTool("list " + library, folder);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Stereo 96bpm"), std::string::npos) << run.output;
        // The match includes the padding between the columns, so a change to the widths of the
        // listing fails here. The 96.0 comes from the file name.
        EXPECT_NE(run.output.find("96.0 bpm  44100 Hz     3000 frames stereo"), std::string::npos)
            << run.output;

        const fs::path out = folder.path() / (scramble ? "out-s" : "out-p");
        run = runTool("extract " + library + " " + out.string(), folder);
        ASSERT_EQ(run.status, 0) << run.output;

        // 16-bit 44100 Hz sources come back bit-identical.
        for (const char* name : {"Drums/Kit/Mono 120bpm.wav", "Drums/Kit/Stereo 96bpm.wav"}) {
            const Audio original = readAudio(source / name);
            // An unreadable file yields an Audio whose rate is still 0, so the rate check below
            // keeps two failed reads from passing as equal samples.
            const Audio extracted = readAudio(out / name);
            EXPECT_EQ(extracted.info.channels, original.info.channels) << name;
            EXPECT_EQ(extracted.info.samplerate, 44100) << name;
            EXPECT_EQ(extracted.samples, original.samples) << name;
        }
        // Other rates are converted to 44100 Hz with their length scaled; wider sources reduced to 16 bits.
        const struct {
            const char* name;
            int channels;
            // Length after conversion is frames * 44100 / rate: 4800 at 48000 Hz gives 4410, 2205
            // at 22050 Hz gives 4410, and 2000 at 44100 Hz stays 2000. The names end in .wav
            // because extract writes WAV whatever the source was.
            sf_count_t frames;
        } converted[] = {{"Keys/EP/Hi 24 90bpm.wav", 2, 4410},
                         {"Keys/EP/Float 100bpm.wav", 1, 2000},
                         {"Keys/Lo/Low 80bpm.wav", 1, 4410}};
        for (const auto& [name, channels, frames] : converted) {
            const Audio extracted = readAudio(out / name);
            EXPECT_EQ(extracted.info.channels, channels) << name;
            EXPECT_EQ(extracted.info.samplerate, 44100) << name;
            // One frame of slack covers rounding in the rate conversion.
            EXPECT_NEAR(static_cast<double>(extracted.info.frames), static_cast<double>(frames), 1.0) << name;
            short peak = 0;
            for (const short v : extracted.samples) {
                peak = std::max<short>(peak, static_cast<short>(std::abs(v)));
            }
            // Full scale is 32768, so half of it is 16384. The 400 leaves room for resampling and
            // for crests that fall between samples, yet a gain error of a few percent still fails.
            EXPECT_NEAR(peak, 16384, 400) << name; // the 0.5 tone survives conversion
        }
    }
}

// Every case has a source folder of its own but the same output path, so a library left by one
// case would also fail those after it.
TEST(ContentTool, DamagedSourcesAreRefusedWithoutPartialOutput) {
    test::TempFolder folder;
    const std::string library = folder.file("lib.zbk");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Must not occur in the text of what: that names the source folder, and a path echoed by
        // the tool would then satisfy the search.
        const char* message;
    };
    const Case cases[] = {
        {"a WAV with no samples",
         [](const fs::path& root) {
             writeSource(root / "A" / "B" / "Empty 90bpm.wav", 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0);
         },
         "holds no samples"},
        {"three channels",
         [](const fs::path& root) {
             writeSource(root / "A" / "B" / "Three 90bpm.wav", 44100, 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                         100);
         },
         "has 3 channels"},
        {"not audio at all",
         [](const fs::path& root) {
             fs::create_directories(root / "A" / "B");
             // The temporary stream is closed at the end of the statement, so the text is on disk
             // before the tool runs.
             std::ofstream(root / "A" / "B" / "Fake 90bpm.wav") << "not a wave file";
         },
         "cannot read"},
        // 400 KB at 1 Hz would be 8.8 billion frames at 44100 Hz: refused before anything is sized.
        {"a rate of 1 Hz",
         [](const fs::path& root) {
             // The limits in the expected message are a factor of 256 either way: 44100 / 256 is
             // 172.3, rounded up to 173, and 44100 * 256 is 11289600.
             writeSource(root / "A" / "B" / "Slow 90bpm.wav", 1, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 200000);
         },
         "Slow 90bpm.wav has a sample rate of 1 Hz; sources of 173 to 11289600 Hz can be converted"},
        {"too many sub-categories",
         [](const fs::path& root) {
             // The folders stay empty, so the refusal can rest only on their number.
             for (int i = 0; i < 65; ++i) {
                 fs::create_directories(root / "Big" / ("sub" + std::to_string(i)));
             }
         },
         "Big holds 65 sub-category folders"},
    };
    for (const Case& c : cases) {
        const fs::path source = folder.path() / c.what;
        c.make(source);
        // The quotes are needed because the folder is named after the case, spaces included.
        const ToolRun run = runTool("build \"" + source.string() + "\" -o " + library, folder);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE(fs::exists(library)) << c.what;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            // A temporary file beside the target has a dot before the library's name; lib.zbk
            // itself would not match.
            EXPECT_EQ(entry.path().filename().string().find(".lib.zbk"), std::string::npos) << c.what;
        }
    }
    // A damaged library fails verification with a non-zero status.
    std::ofstream(library, std::ios::binary) << std::string(10, '\x7f');
    EXPECT_NE(runTool("verify " + library, folder).status, 0);
    EXPECT_NE(runTool("list " + folder.file("missing.zbk"), folder).status, 0);
}

// Sources that can be stored, but not as they claim to be: each gets a warning naming the file.
TEST(ContentTool, SuspectSourcesAreStoredWithAWarningNamingTheFile) {
    test::TempFolder folder;
    const fs::path source = folder.path() / "source";
    const fs::path nan = source / "A" / "B" / "Nan 90bpm.wav";
    fs::create_directories(nan.parent_path());
    {
        SF_INFO info{};
        // Written by hand in float, since writeSource makes only a clean tone and 16-bit samples
        // cannot hold NaN or infinity.
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* sound = sf_open(nan.c_str(), SFM_WRITE, &info);
        ASSERT_NE(sound, nullptr);
        std::vector<float> samples(1000, 0.25f);
        samples[10] = std::nanf("");
        samples[20] = -INFINITY;
        sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(sound);
    }
    const fs::path flac = source / "A" / "B" / "Cut 90bpm.flac";
    writeSource(flac, 44100, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100);
    // The FLAC header still promises 44100 frames while the data stops about halfway.
    fs::resize_file(flac, fs::file_size(flac) / 2);

    const std::string library = folder.file("lib.zbk");
    ToolRun run = runTool("build " + source.string() + " -o " + library, folder);
    // Warnings alone must not fail the build.
    ASSERT_EQ(run.status, 0) << run.output;
    // The infinity counts along with the NaN, hence 2.
    EXPECT_NE(run.output.find("warning: " + nan.string() + " holds 2 sample values that are not numbers"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("warning: " + flac.string() + " ends early"), std::string::npos) << run.output;

    const fs::path out = folder.path() / "out";
    ASSERT_EQ(runTool("extract " + library + " " + out.string(), folder).status, 0);
    const Audio stored = readAudio(out / "A" / "B" / "Nan 90bpm.wav");
    // Stops here on a failed read, before the indexing below. The full 1000 also shows that bad
    // values are replaced in place, not dropped, so the indices still match the source.
    ASSERT_EQ(stored.samples.size(), 1000u);
    EXPECT_LE(std::abs(stored.samples[10]), 1); // silence, give or take the dither
    EXPECT_LE(std::abs(stored.samples[20]), 1);
    // An untouched neighbour keeps its level: 0.25 * 32768 is 8192.
    EXPECT_NEAR(stored.samples[30], 8192, 1);
    const Audio cut = readAudio(out / "A" / "B" / "Cut 90bpm.wav");
    // What could be decoded before the cut is kept, at its real length and not the one the header
    // claims.
    EXPECT_GT(cut.info.frames, 0);
    EXPECT_LT(cut.info.frames, 44100);
}

} // namespace
} // namespace kuvaro
