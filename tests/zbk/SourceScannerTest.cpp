// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/SourceScanner.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kuvaro::zbk {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders as well, since opening a stream does not. The content is a single
// byte, not audio, so these tests exercise only what the scanner makes of names and folders.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// The comparison is exact: 87.5 has an exact binary form, and 0.001 must come out as the same
// double as the literal.
TEST(SourceScanner, TempoFromTheName) {
    const struct {
        const char* name;
        double tempo;
    } cases[] = {{"Funk Kit 96bpm", 96},
                 {"Sub Bass A 120 bpm", 120},
                 {"loop_87.5BPM", 87.5},
                 {"140bpm lead", 140},
                 {"Pad", 0},
                 {"2bpmx", 2},
                 {"version2 bpm", 2},
                 {"1234bpm", 0},
                 {"Beat 0bpm", 0},
                 // A sign makes the number negative, a hyphen joining it to a word does not.
                 {"-100bpm", -100},
                 {"Kit -100 bpm", -100},
                 {"Funk-96bpm", 96},
                 {"0.001bpm", 0.001}};
    for (const auto& [name, tempo] : cases) {
        const std::optional<double> found = tempoFromName(name);
        // An absent tempo and a tempo of zero both compare as 0 here, so rows that expect 0 do not
        // tell the two apart.
        EXPECT_EQ(found.value_or(0.0), tempo) << name;
    }
}

// The files are created out of order and with mixed case, so neither creation order nor plain byte
// order gives the expected result.
TEST(SourceScanner, TreeInCaseInsensitiveOrderWithShortenedNames) {
    test::TempFolder folder;
    const fs::path root = folder.path();
    touch(root / "keys" / "EP" / "b 90bpm.wav");
    // An extension in capitals counts as audio too, and the name is stored without it.
    touch(root / "keys" / "EP" / "A 90bpm.WAV");
    touch(root / "keys" / "EP" / "notes.txt");
    // This name has an audio extension and a tempo, so only its leading dot can be the reason it
    // is missing from the two samples expected in EP.
    touch(root / "keys" / "EP" / ".hidden 90bpm.wav");
    touch(root / "Drums" / "Funk" / "An extremely long sample name 100bpm.flac");
    touch(root / "Drums" / "breaks" / "Amen 136bpm.aiff");
    // A folder without samples still has to appear as a category, which makes three in all.
    fs::create_directories(root / "drums2");

    SourceTree tree;
    std::string error;
    ASSERT_TRUE(scanSourceTree(root, 0, tree, error)) << error;
    ASSERT_EQ(tree.categories.size(), 3u);
    EXPECT_EQ(tree.categories[0].name, "Drums");
    EXPECT_EQ(tree.categories[1].name, "drums2"); // a prefix sorts first
    EXPECT_EQ(tree.categories[2].name, "keys");
    ASSERT_EQ(tree.categories[0].subCategories.size(), 2u);
    // By byte value "Funk" would come before "breaks", because capitals precede small letters;
    // ignoring case puts "breaks" first and "Funk" at index 1.
    EXPECT_EQ(tree.categories[0].subCategories[0].name, "breaks");
    const auto& longOne = tree.categories[0].subCategories[1].samples.at(0);
    EXPECT_EQ(longOne.name, "An extremely long sampl");
    // The stored name ends after 23 characters, before "100bpm", so the tempo has to be read from
    // the full file name.
    EXPECT_EQ(longOne.tempo, 100);
    ASSERT_EQ(tree.warnings.size(), 1u);
    const auto& ep = tree.categories[2].subCategories[0].samples;
    ASSERT_EQ(ep.size(), 2u);
    EXPECT_EQ(ep[0].name, "A 90bpm");
    EXPECT_EQ(ep[1].name, "b 90bpm");
    // One sample in Funk, one in breaks and two in EP.
    EXPECT_EQ(tree.sampleCount(), 4u);
}

// The scans share one folder, one tree and one error string, so each step builds on the files the
// previous one left.
TEST(SourceScanner, LimitsAndMissingTemposNameTheFolderOrFile) {
    test::TempFolder folder;
    const fs::path root = folder.path();
    for (int i = 0; i < 25; ++i) {
        touch(root / "Full" / "Sub" / ("s" + std::to_string(100 + i) + " 120bpm.wav"));
    }
    SourceTree tree;
    std::string error;
    EXPECT_FALSE(scanSourceTree(root, 0, tree, error));
    EXPECT_NE(error.find("Sub holds 25 audio files"), std::string::npos) << error;

    // The overfull folder has to go, or the next scan could fail for the same reason instead of
    // the missing tempo.
    fs::remove_all(root / "Full");
    touch(root / "A" / "B" / "No tempo.wav");
    EXPECT_FALSE(scanSourceTree(root, 0, tree, error));
    EXPECT_NE(error.find("No tempo.wav has no tempo"), std::string::npos) << error;
    // The folder that was just refused passes once a default tempo is given, and the file without
    // a tempo of its own takes that value, 98.
    ASSERT_TRUE(scanSourceTree(root, 98, tree, error)) << error;
    EXPECT_EQ(tree.categories[0].subCategories[0].samples[0].tempo, 98);

    // These 26 folders and "A" make 27 categories, over the limit of 25.
    for (int i = 0; i < 26; ++i) {
        fs::create_directories(root / ("c" + std::to_string(i)));
    }
    EXPECT_FALSE(scanSourceTree(root, 98, tree, error));
    EXPECT_NE(error.find("at most 25"), std::string::npos) << error;
    EXPECT_FALSE(scanSourceTree(root / "missing", 98, tree, error));
}

// Both ends of the range belong to it: 24 and 960 are accepted, while 961 is refused.
TEST(SourceScanner, TemposOutsideWhatALibrarySampleMayHaveAreRefused) {
    const struct {
        const char* file;
        const char* error; // empty: accepted
    } cases[] = {
        {"Neg -100bpm.wav", "Neg -100bpm.wav names a tempo of -100 bpm; a library sample has 24 to 960 bpm"},
        {"Slow 0.001bpm.wav", "Slow 0.001bpm.wav names a tempo of 0.001 bpm"},
        {"Zero 0bpm.wav", "names a tempo of 0 bpm"},
        {"Fast 961bpm.wav", "names a tempo of 961 bpm"},
        {"Low 24bpm.wav", ""},
        {"High 960bpm.wav", ""},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so that a refused file cannot make a later row fail.
        test::TempFolder folder;
        touch(folder.path() / "A" / "B" / c.file);
        SourceTree tree;
        std::string error;
        // A default tempo never stands in for a wrong one in the name.
        EXPECT_EQ(scanSourceTree(folder.path(), 120, tree, error), *c.error == 0) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
    }
}

// The limit is 23 bytes, not characters, and a character that would cross it is dropped whole. In
// the third row 20 letters and a three-byte character fill exactly 23 bytes, so the first one
// stays and the second goes.
TEST(SourceScanner, LongNamesAreCutWhereACharacterEnds) {
    const struct {
        std::string name, stored;
    } cases[] = {
        {std::string(22, 'a') + "\xC3\xA9" + "x", std::string(22, 'a')}, // two-byte é over the cut
        {std::string(21, 'a') + "\xC3\xA9" + "xyz", std::string(21, 'a') + "\xC3\xA9"}, // é ends at 23
        {std::string(20, 'a') + "\xE2\x82\xAC\xE2\x82\xAC", std::string(20, 'a') + "\xE2\x82\xAC"},
        {std::string(22, 'a') + "\xF0\x9F\x8E\xB5", std::string(22, 'a')}, // a four-byte character
        {std::string(30, 'b'), std::string(23, 'b')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedName(c.name), c.stored) << c.name;
    }
}

} // namespace
} // namespace kuvaro::zbk
