// SPDX-License-Identifier: GPL-2.0-or-later
// The demo library as written to disk: the rules every sample keeps (names, whole-bar lengths, levels,
// seams), the folder tree's order against the tables, and that every run writes the same bytes.
#include "LibraryFixture.h"

#include "tools/demo/library/FolderTree.h"
#include "tools/demo/library/SampleRenderer.h"
#include "tools/demo/library/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <vector>

namespace kuvaro::demo::test {
namespace {

namespace fs = std::filesystem;

// Tests the demo library at three levels: the recipe tables in memory, the helpers that derive
// lengths and tempos, and the files on disk. The WrittenLibrary tests share the one library
// written by the fixture and read it back as samples, as a folder tree or as raw bytes, always
// against the tables it came from. The last test writes small libraries into a scratch folder of
// its own, because it needs folders it may spoil. seamIsClean has a test too, so that a pass on
// the real loops carries weight. fileBytes returns an empty vector for a file it cannot open.
std::vector<char> fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The step from the last frame back to the first, against the steps between neighbouring frames inside the
// sample: a clean seam is no larger than the 99.5th percentile of those (plus a few steps of rounding), so a
// loop that is cut mid-wave or mid-note stands out.
bool seamIsClean(const RenderedSample& sample, std::string& why) {
    // Samples are interleaved, so frame i of channel c lies at i * channels + c. At least two
    // frames are required: a single frame gives no steps, and the percentile below would have
    // nothing to index.
    const std::size_t frames = sample.frames();
    for (int c = 0; c < sample.channels; ++c) {
        std::vector<int> steps;
        for (std::size_t i = 1; i < frames; ++i) {
            steps.push_back(std::abs(sample.samples[i * sample.channels + c] -
                                     sample.samples[(i - 1) * sample.channels + c]));
        }
        std::sort(steps.begin(), steps.end());
        // Multiplying before dividing keeps the percentile in whole numbers. 992 frames give 991
        // steps and index 991 * 995 / 1000 = 986, so four sorted steps lie above it and a few hard
        // attacks inside the sample do not raise the limit.
        const int typical = steps[steps.size() * 995 / 1000];
        const int seam = std::abs(sample.samples[c] - sample.samples[(frames - 1) * sample.channels + c]);
        // The slack of 16 matters for quiet material, where typical can be close to zero and
        // rounding alone could exceed it.
        if (seam > typical + 16) {
            why = "channel " + std::to_string(c) + ": seam step " + std::to_string(seam) + ", typical " +
                  std::to_string(typical);
            return false;
        }
    }
    return true;
}

TEST(SeamCheck, FindsALoopCutMidWave) {
    // 100 Hz at 44.1 kHz, cut after 2.25 cycles: the seam jumps from the crest to zero.
    RenderedSample sine{44100, 1, {}};
    // One cycle lasts 441 frames, so 2.25 cycles are 992.25, cut to 992. The last value is about
    // 19997, against a steepest inner step of about 285.
    for (int i = 0; i < 992; ++i) {
        sine.samples.push_back(static_cast<std::int16_t>(
            std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * 100.0 * i / 44100.0))));
    }
    std::string why;
    EXPECT_FALSE(seamIsClean(sine, why));
    // The last frame is now one step short of the zero crossing, at about -285, so the return to
    // the first frame is no larger than the steepest inner step.
    sine.samples.resize(882); // exactly two cycles
    EXPECT_TRUE(seamIsClean(sine, why)) << why;
}

TEST(DemoLibraryTables, KeepEveryRule) {
    const Library library = demoLibrary();
    const std::vector<std::string> problems = checkLibrary(library);
    // GoogleTest evaluates the streamed text only when the check fails, and then problems has an
    // entry for front() to read.
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::set<std::string> categories;
    std::set<int> rates, channels;
    for (const CategoryRecipe& category : library) {
        categories.insert(category.name);
        for (const SubCategoryRecipe& sub : category.subCategories) {
            for (const SampleRecipe& sample : sub.samples) {
                rates.insert(sample.rate);
                channels.insert(sample.channels);
            }
        }
    }
    // Whole sets are compared, so a missing category and an unexpected one both fail, while the
    // order of the tables plays no part.
    EXPECT_EQ(categories, (std::set<std::string>{"Bass", "Drums", "FX", "Keys", "Synth"}));
    EXPECT_EQ(rates, (std::set<int>{44100, 48000}));
    EXPECT_EQ(channels, (std::set<int>{1, 2}));
}

TEST(DemoLibraryTables, CheckFindsBrokenRules) {
    Library library = demoLibrary();
    // A reference into the local copy, so the edits below reach checkLibrary. The sub-category
    // must hold at least four samples.
    std::vector<SampleRecipe>& samples = library[0].subCategories[0].samples;
    samples[0].name = "A Name Far Too Long 120bpm"; // 26 characters and the wrong tempo
    samples[1].name = samples[2].name + " 2";       // begins with another sample's name
    samples[3].bars = 3;
    const std::vector<std::string> problems = checkLibrary(library);
    // Searches every message for a fragment, so neither the order of the problems nor further ones
    // caused by the same edits matter.
    auto mentions = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("longer than 23"));
    EXPECT_TRUE(mentions("does not carry its tempo"));
    EXPECT_TRUE(mentions("clashes with"));
    EXPECT_TRUE(mentions("not 1, 2 or 4 bars"));
}

TEST(LoopLength, IsWholeBarsRounded) {
    // Four beats a bar: 4 * 60 / 120 = 2 seconds, times 44100. The next case is 8 beats at 96 BPM,
    // exactly 5 seconds.
    EXPECT_EQ(loopFrames(120.0, 1, 44100), 88200u);
    EXPECT_EQ(loopFrames(96.0, 2, 44100), 220500u);
    EXPECT_EQ(loopFrames(110.0, 4, 44100), 384873u); // 384872.73 rounded
    EXPECT_EQ(loopFrames(132.0, 1, 48000), 87273u);  // 87272.73 rounded
}

TEST(TempoInName, ReadsTheNumberBeforeBpm) {
    EXPECT_EQ(tempoInName("Funk Kit 96bpm"), 96.0);
    // The 2 in the middle is passed over because no bpm follows it, and the letters match in
    // either case.
    EXPECT_EQ(tempoInName("Garage 2 Step 130BPM"), 130.0);
    // Zero is the answer for a name without a tempo.
    EXPECT_EQ(tempoInName("No Tempo"), 0.0);
}

TEST_F(WrittenLibrary, FolderTreeIsTheTablesInContentOrder) {
    const std::vector<FolderCategory> tree = scanFolderTree(root());
    // Fatal, since the loop uses positions of the tree to index the tables; the size checks
    // further in guard their loops in the same way.
    ASSERT_EQ(tree.size(), library().size());
    for (std::size_t c = 0; c < tree.size(); ++c) {
        const CategoryRecipe& category = library()[c];
        EXPECT_EQ(tree[c].name, category.name);
        ASSERT_EQ(tree[c].subCategories.size(), category.subCategories.size()) << category.name;
        for (std::size_t s = 0; s < tree[c].subCategories.size(); ++s) {
            const SubCategoryRecipe& sub = category.subCategories[s];
            EXPECT_EQ(tree[c].subCategories[s].name, sub.name);
            ASSERT_EQ(tree[c].subCategories[s].files.size(), sub.samples.size()) << sub.name;
            for (std::size_t i = 0; i < sub.samples.size(); ++i) {
                EXPECT_EQ(tree[c].subCategories[s].files[i], fileName(sub.samples[i]));
                // Looks the same entry up by its three names: the positions found in the tables
                // must be those the folder listing gives.
                const std::optional<SampleLocation> found =
                    findSample(library(), category.name, sub.name, sub.samples[i].name);
                ASSERT_TRUE(found);
                EXPECT_EQ(found->category, static_cast<int>(c));
                EXPECT_EQ(found->subCategory, static_cast<int>(s));
                EXPECT_EQ(found->sample, static_cast<int>(i));
            }
        }
    }
}

TEST_F(WrittenLibrary, EveryFileIsACleanWholeBarLoopOrPhrase) {
    for (const CategoryRecipe& category : library()) {
        for (const SubCategoryRecipe& sub : category.subCategories) {
            for (const SampleRecipe& recipe : sub.samples) {
                SCOPED_TRACE(category.name + "/" + sub.name + "/" + recipe.name);
                RenderedSample sample;
                std::string error;
                ASSERT_TRUE(readWav(samplePath(root(), category, sub, recipe), sample, error)) << error;
                EXPECT_EQ(sample.rate, recipe.rate);
                EXPECT_EQ(sample.channels, recipe.channels);

                // The name alone says how long the file is: whole bars at the tempo it carries.
                EXPECT_LE(recipe.name.size(), kMaxSampleName);
                const double bpm = tempoInName(recipe.name);
                EXPECT_EQ(sample.frames(), loopFrames(bpm, recipe.bars, sample.rate));

                int peak = 0;
                std::vector<double> sums(static_cast<std::size_t>(sample.channels), 0.0);
                for (std::size_t i = 0; i < sample.samples.size(); ++i) {
                    // Taken as int, because the magnitude of -32768 does not fit in 16 bits.
                    peak = std::max(peak, std::abs(static_cast<int>(sample.samples[i])));
                    // The remainder picks the channel of an interleaved sample. With one sum per
                    // channel, opposite offsets on left and right cannot cancel out.
                    sums[i % static_cast<std::size_t>(sample.channels)] += sample.samples[i];
                }
                // About -1 dBFS: loud enough to use, never at full scale.
                EXPECT_LT(20.0 * std::log10(peak / 32768.0), -0.9);
                // Together the two bounds admit peaks from 28540 to 29542. A silent file has peak
                // 0, whose logarithm is minus infinity, and fails here.
                EXPECT_GT(20.0 * std::log10(peak / 32768.0), -1.2);
                for (const double sum : sums) {
                    // The mean of each channel must stay within about 32.8 steps of zero.
                    EXPECT_LT(std::fabs(sum / static_cast<double>(sample.frames())), 0.001 * 32768.0) << "DC";
                }
                std::string why;
                EXPECT_TRUE(seamIsClean(sample, why)) << why;
                if (recipe.kind == SampleKind::Phrase) {
                    // A phrase starts and ends in silence, whether it is played once or looped.
                    EXPECT_EQ(sample.samples.front(), 0);
                    EXPECT_EQ(sample.samples.back(), 0);
                }
            }
        }
    }
}

TEST_F(WrittenLibrary, SizeAndContentAreSensible) {
    // An exact count: adding or removing a recipe means changing it here as well.
    EXPECT_EQ(statistics().samples, 68);
    EXPECT_LT(statistics().bytes, 40'000'000u);
    EXPECT_GT(statistics().seconds, 200.0);
    EXPECT_TRUE(fs::exists(root() / kLibraryMarker));
}

// One sample of every sub-category, written twice more: identical bytes each time, and identical to the
// full run's files.
TEST_F(WrittenLibrary, EveryRunWritesTheSameBytes) {
    // A copy, so that the library shared by the other tests keeps all its samples.
    Library reduced = library();
    for (CategoryRecipe& category : reduced) {
        for (SubCategoryRecipe& sub : category.subCategories) {
            // Keeps the first sample of each sub-category. As the full run rendered many others
            // before most of these, equal bytes also show that a sample does not depend on what
            // was rendered ahead of it.
            sub.samples.resize(1);
        }
    }
    kuvaro::test::TempFolder scratch;
    LibraryStatistics first, second;
    std::string error;
    ASSERT_TRUE(writeLibrary(reduced, scratch.path() / "one", first, error)) << error;
    ASSERT_TRUE(writeLibrary(reduced, scratch.path() / "two", second, error)) << error;
    for (const CategoryRecipe& category : reduced) {
        for (const SubCategoryRecipe& sub : category.subCategories) {
            const SampleRecipe& sample = sub.samples.front();
            const std::vector<char> one =
                fileBytes(samplePath(scratch.path() / "one", category, sub, sample));
            // Two unreadable files would both come back empty and compare equal, so emptiness is
            // ruled out first.
            EXPECT_FALSE(one.empty());
            EXPECT_EQ(one, fileBytes(samplePath(scratch.path() / "two", category, sub, sample)))
                << sample.name;
            EXPECT_EQ(one, fileBytes(samplePath(root(), category, sub, sample))) << sample.name;
        }
    }
}

TEST(LibraryWriter, ReplacesOnlyAFolderItWrote) {
    kuvaro::test::TempFolder scratch;
    const fs::path foreign = scratch.path() / "My Samples";
    fs::create_directories(foreign);
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // writeLibrary looks at the folder.
    std::ofstream(foreign / "keep.txt") << "mine";
    Library tiny = demoLibrary();
    tiny.resize(1);
    tiny[0].subCategories.resize(1);
    tiny[0].subCategories[0].samples.resize(1);
    LibraryStatistics statistics;
    std::string error;
    EXPECT_FALSE(writeLibrary(tiny, foreign, statistics, error));
    EXPECT_NE(error.find("was not written by this tool"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(foreign / "keep.txt"));

    std::ofstream(scratch.path() / "a file") << "not a folder";
    EXPECT_FALSE(writeLibrary(tiny, scratch.path() / "a file", statistics, error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    // Removed so that it does not count among the entries at the end.
    fs::remove(scratch.path() / "a file");

    const fs::path ours = scratch.path() / "Demo";
    ASSERT_TRUE(writeLibrary(tiny, ours, statistics, error)) << error;
    std::ofstream(ours / "stale.wav") << "left from an older run";
    // Writing again over a library of its own succeeds and replaces the whole folder: a file that
    // is not in the tables does not survive.
    ASSERT_TRUE(writeLibrary(tiny, ours, statistics, error)) << error;
    EXPECT_FALSE(fs::exists(ours / "stale.wav"));
    // Two successful runs filled the same struct with one sample each, so a run starts its count
    // afresh instead of adding to the last.
    EXPECT_EQ(statistics.samples, 1);
    // Nothing half-written is left beside the library.
    int entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) {
        ++entries;
    }
    // The foreign folder and the library; a temporary folder left by the writer would make it
    // three.
    EXPECT_EQ(entries, 2);

    // Folders on the way to a new library are made.
    ASSERT_TRUE(writeLibrary(tiny, scratch.path() / "new" / "place", statistics, error)) << error;
    EXPECT_TRUE(fs::exists(scratch.path() / "new" / "place" / kLibraryMarker));
}

} // namespace
} // namespace kuvaro::demo::test
