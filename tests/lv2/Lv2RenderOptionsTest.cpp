// SPDX-License-Identifier: GPL-2.0-or-later
// The LV2 host's render command line: its own options, and the settings it shares with the VST 2 host's
// render read the same way by both.
#include "host/RenderCommand.h"
#include "host/lv2/Lv2RenderCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kuvaro::host {
namespace {

// Feeds one argument list to the VST 2 parser and the LV2 parser and holds them to the same
// verdict and, once PLUGIN is swapped for BUNDLE, the same error text. The first test sends one
// full line and a table of faulty ones through this helper; the second calls the LV2 parser alone.
// The lists begin with the plug-in or bundle argument, with no program name before it.
bool parseBoth(std::vector<const char*> line, RenderOptions& vst, Lv2RenderOptions& lv2,
               std::string& vstError, std::string& lv2Error) {
    const bool vstParsed =
        parseRenderOptions(static_cast<int>(line.size()), const_cast<char**>(line.data()), vst, vstError);
    const bool lv2Parsed =
        parseLv2RenderOptions(static_cast<int>(line.size()), const_cast<char**>(line.data()), lv2, lv2Error);
    EXPECT_EQ(vstParsed, lv2Parsed);
    // The same message, but for the name of what is rendered through.
    std::string expected = vstError;
    // Only the first occurrence is swapped, 6 being the length of PLUGIN; a message without that
    // word has to match as it stands.
    if (const auto at = expected.find("PLUGIN"); at != std::string::npos) {
        expected.replace(at, 6, "BUNDLE");
    }
    EXPECT_EQ(lv2Error, expected);
    return vstParsed && lv2Parsed;
}

TEST(Lv2RenderOptions, SharedSettingsAreReadAsTheVst2HostReadsThem) {
    RenderOptions vst;
    Lv2RenderOptions lv2;
    std::string vstError;
    std::string lv2Error;
    ASSERT_TRUE(parseBoth({"K", "--midi", "a.mid", "--out", "o.wav", "--rate", "48000", "--block", "64",
                           "--tail", "1.5", "--content", "lib", "--chunk", "c", "--tempo", "97.5"},
                          vst, lv2, vstError, lv2Error))
        << vstError;
    const RenderSettings& shared = lv2;
    EXPECT_EQ(shared.midi, "a.mid");
    EXPECT_EQ(shared.out, "o.wav");
    EXPECT_EQ(shared.sampleRate, 48000.0);
    EXPECT_EQ(shared.blockSize, 64);
    EXPECT_EQ(shared.tailSeconds, 1.5);
    EXPECT_EQ(shared.contentDir, "lib");
    EXPECT_EQ(shared.chunk, "c");
    EXPECT_EQ(shared.tempo, 97.5);
    // parseBoth compares verdicts and messages, not parsed values, so a VST 2 value needs a check
    // of its own.
    EXPECT_EQ(vst.tempo, 97.5);
    EXPECT_EQ(lv2.bundle, "K");

    // Each line breaks one rule, such as a missing --out, a fractional block size, --program
    // together with --chunk, or a last option without its value. NaN has its own line because it
    // compares false with both ends of a range.
    const std::vector<std::vector<const char*>> bad = {
        {"K", "--midi", "a.mid"},
        {"K", "--midi", "a.mid", "--out", "o", "--rate", "0"},
        {"K", "--midi", "a.mid", "--out", "o", "--block", "7.5"},
        {"K", "--midi", "a.mid", "--out", "o", "--tail", "-1"},
        {"K", "--midi", "a.mid", "--out", "o", "--tempo", "5"},
        {"K", "--midi", "a.mid", "--out", "o", "--tempo", "nan"},
        {"K", "--midi", "a.mid", "--out", "o", "--program", "p", "--chunk", "c"},
        {"K", "--midi", "a.mid", "--out", "o", "--rate"},
        {"--midi", "a.mid", "--out", "o"},
    };
    for (const auto& line : bad) {
        RenderOptions v;
        Lv2RenderOptions l;
        // Cleared so that a message left by the previous line can't pass for this one's.
        vstError.clear();
        lv2Error.clear();
        EXPECT_FALSE(parseBoth(line, v, l, vstError, lv2Error)) << line.size();
        EXPECT_FALSE(lv2Error.empty());
    }
}

TEST(Lv2RenderOptions, TheLv2HostsOwnOptions) {
    const char* line[] = {"bundle", "--midi", "a.mid",        "--out", "o.wav",
                          "--uri",  "urn:x",  "--save-chunk", "s"};
    Lv2RenderOptions options;
    std::string error;
    // The count is the bundle plus four options with their values: 1 + 4 * 2 = 9.
    ASSERT_TRUE(parseLv2RenderOptions(9, const_cast<char**>(line), options, error)) << error;
    EXPECT_EQ(options.uri, "urn:x");
    EXPECT_EQ(options.saveChunk, "s");
    const char* vstOnly[] = {"bundle", "--midi", "a.mid", "--out", "o.wav", "--outputs", "mix"};
    Lv2RenderOptions refused;
    EXPECT_FALSE(parseLv2RenderOptions(7, const_cast<char**>(vstOnly), refused, error));
    EXPECT_EQ(error, "unknown option --outputs");
}

} // namespace
} // namespace kuvaro::host
