// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-zbk verify reports every sample whose audio the plug-in refuses, with the reason, and fails.
#include "content/ZbkWriter.h"
#include "support/TempFolder.h"
#include "tools/zbk/LibraryInspector.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace kuvaro::zbk {
namespace {

// "Kick" (mono, 20 frames), "Loop" (stereo, 10 frames), "Hat" (mono, 5 frames), laid out in that order.
constexpr std::size_t kRecord0 = 16 + 28 + 36;
// The sum above is 80, so three records of 56 bytes fill bytes 80 to 247 and the audio begins at
// byte 248. Adding a sample to library() moves this offset and the byte numbers in the expected
// reports.
constexpr std::uint32_t kAudioStart = kRecord0 + 3 * 56;

// The expected reports depend on these names and on this order: Kick, Loop and Hat are records 0,
// 1 and 2, reported as 0.0.0, 0.0.1 and 0.0.2.
std::vector<std::uint8_t> library() {
    ZbkWriter writer;
    writer.addCategory("Drums");
    writer.addSubCategory(0, "Kit");
    writer.addSample(0, 0, {"Kick", 120.0f, 44100, false}, {std::vector<std::int16_t>(20, 100)});
    writer.addSample(0, 0, {"Loop", 96.0f, 44100, true},
                     {std::vector<std::int16_t>(10, 1), std::vector<std::int16_t>(10, -1)});
    writer.addSample(0, 0, {"Hat", 90.0f, 44100, false}, {std::vector<std::int16_t>(5, 7)});
    return writer.bytes();
}

// The type of `value` decides how many bytes are overwritten, so callers spell it out, as in
// std::uint32_t{8}. Record 1, field 52 lies at byte 80 + 56 + 52 = 188; memcpy writes there
// whatever the alignment.
template <typename T> void put(std::vector<std::uint8_t>& bytes, int record, std::size_t field, T value) {
    std::memcpy(bytes.data() + kRecord0 + 56 * std::size_t(record) + field, &value, sizeof value);
}

TEST(ContentToolVerify, ReportsEverySampleThePluginRefuses) {
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* report; // the line verify writes
    } cases[] = {
        {"audio in the header", [](auto& b) { put(b, 0, 52, std::uint32_t{8}); },
         "Drums / Kit / Kick (0.0.0): audio at byte 8 points into the header"},
        {"audio in the directory", [](auto& b) { put(b, 1, 52, std::uint32_t{kRecord0}); },
         "Drums / Kit / Loop (0.0.1): audio at byte 80 points into the directory"},
        {"audio in the next sample", [](auto& b) { put(b, 0, 52, kAudioStart + 4); },
         "Drums / Kit / Kick (0.0.0): audio at bytes 252 to 297 overlaps the audio of \"Loop\""},
        {"a 1 Hz rate", [](auto& b) { put(b, 2, 28, std::int32_t{1}); },
         "Drums / Kit / Hat (0.0.2): a sample rate of 1 Hz"},
        {"an infinite tempo", [](auto& b) { put(b, 1, 24, std::numeric_limits<float>::infinity()); },
         "Drums / Kit / Loop (0.0.1): a tempo of inf bpm"},
        {"a mono block flagged stereo", [](auto& b) { put(b, 0, 40, kSampleFlagStereo); },
         "flagged stereo, but the space holds one channel"},
    };
    test::TempFolder folder;
    const std::string file = folder.file("lib.zbk");
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before verifyLibrary opens it. Both output streams are joined, so the checks don't
    // depend on which one carries a line.
    const auto verify = [&](const std::vector<std::uint8_t>& bytes, std::string& report) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ostringstream out, err;
        const int status = verifyLibrary(file, out, err);
        report = out.str() + err.str();
        return status;
    };
    std::string report;
    // The undamaged library must pass first; otherwise a failure below would not show that the
    // damage caused it.
    ASSERT_EQ(verify(library(), report), 0) << report;
    EXPECT_NE(report.find("ok (1 categories, 1 sub-categories, 3 samples"), std::string::npos) << report;
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one damage from adding to the next.
        std::vector<std::uint8_t> bytes = library();
        c.damage(bytes);
        EXPECT_EQ(verify(bytes, report), 1) << c.what;
        EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
        EXPECT_EQ(report.find(" ok "), std::string::npos) << c.what << ": " << report;
    }
}

} // namespace
} // namespace kuvaro::zbk
