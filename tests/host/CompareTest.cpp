// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-host compare, the judge of the Windows renders against the Linux ones: within 1 ULP passes and 2 ULP
// fails, a level bound passes differences up to it and fails beyond (and on NaN), renders of another shape
// fail, and attacks pass within 20 ms of each other and fail beyond, also where the other render's hits
// rise less sharply. The WAV
// files go through the host's own writer and reader.
#include "host/CompareCommand.h"
#include "host/WavReader.h"
#include "host/WavWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace kuvaro::host {
namespace {

constexpr int kRate = 44100;

std::string writeWave(const test::TempFolder& folder, const std::string& name,
                      const std::vector<float>& samples, int channels) {
    const std::string path = folder.file(name);
    WavWriter writer;
    EXPECT_TRUE(writer.open(path, kRate, channels));
    EXPECT_TRUE(writer.write(samples.data(), static_cast<std::int64_t>(samples.size() / channels)));
    EXPECT_TRUE(writer.close());
    return path;
}

float ulpsAway(float value, int ulps) {
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits += ulps;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Two seconds of stereo with six decaying bursts 0.3 s apart, the first at 0.1 s plus `shift`.
std::vector<float> bursts(double shift) {
    std::vector<float> samples(static_cast<std::size_t>(2 * kRate) * 2, 0.0f);
    for (int burst = 0; burst < 6; ++burst) {
        const std::size_t first = static_cast<std::size_t>((0.1 + shift + 0.3 * burst) * kRate);
        for (std::size_t i = 0; i < 4000; ++i) {
            const float v = 0.5f * std::exp(-static_cast<float>(i) / 800.0f) * std::sin(0.05f * i);
            samples[(first + i) * 2] = v;
            samples[(first + i) * 2 + 1] = v;
        }
    }
    return samples;
}

TEST(Compare, SamplesAgreeWithinOneUnitInTheLastPlace) {
    test::TempFolder folder;
    const std::vector<float> reference = bursts(0.0);
    const std::string a = writeWave(folder, "a.wav", reference, 2);
    WavAudio read;
    std::string error;
    ASSERT_TRUE(readWav(a, read, error)) << error;
    EXPECT_EQ(read.sampleRate, kRate);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.samples, reference) << "what the writer wrote comes back";

    const struct {
        const char* name;
        int ulps;
        int status;
    } cases[] = {{"the same", 0, 0}, {"one ULP", 1, 0}, {"minus one ULP", -1, 0}, {"two ULP", 2, 1}};
    for (const auto& c : cases) {
        std::vector<float> other = reference;
        other[12345] = ulpsAway(other[12345], c.ulps);
        other[3] = ulpsAway(0.0f, c.ulps > 0 ? c.ulps : 0); // across zero too
        std::ostringstream out, err;
        EXPECT_EQ(runCompare(a, writeWave(folder, "b.wav", other, 2), {}, out, err), c.status)
            << c.name << ": " << out.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(runCompare(a, writeWave(folder, "mono.wav", std::vector<float>(reference.size() / 2), 1), {},
                         out, err),
              1)
        << "another shape";
    EXPECT_EQ(runCompare(a, folder.file("missing.wav"), {}, out, err), 2);
}

// The same with a steady 110 Hz tone of `amplitude` under it, which makes each burst's rise smaller.
std::vector<float> withBed(std::vector<float> samples, float amplitude) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] += amplitude * std::sin(2.0f * 3.14159265f * 110.0f * static_cast<float>(i / 2) / kRate);
    }
    return samples;
}

TEST(Compare, SamplesAgreeWithinALevel) {
    test::TempFolder folder;
    const std::vector<float> reference = bursts(0.0);
    const std::string a = writeWave(folder, "a.wav", reference, 2);
    CompareRule rule;
    rule.byLevel = true;
    rule.withinDbfs = -80.0; // 0.0001
    const struct {
        const char* name;
        float added;
        int status;
    } cases[] = {{"the same", 0.0f, 0},        {"9e-5 apart", 9e-5f, 0}, {"-9e-5 apart", -9e-5f, 0},
                 {"1.2e-4 apart", 1.2e-4f, 1}, {"0.5 apart", 0.5f, 1},   {"NaN", NAN, 1}};
    for (const auto& c : cases) {
        std::vector<float> other = reference;
        other[20001] += c.added;
        std::ostringstream out, err;
        EXPECT_EQ(runCompare(a, writeWave(folder, "b.wav", other, 2), rule, out, err), c.status)
            << c.name << ": " << out.str();
    }
}

TEST(Compare, AttacksAgreeWithinTwentyMilliseconds) {
    test::TempFolder folder;
    const std::string a = writeWave(folder, "a.wav", bursts(0.0), 2);
    const struct {
        double shift;
        int status;
    } cases[] = {{0.0, 0}, {0.012, 0}, {-0.012, 0}, {0.05, 1}, {0.1, 1}};
    CompareRule onsets;
    onsets.onsets = true;
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(runCompare(a, writeWave(folder, "b.wav", bursts(c.shift), 2), onsets, out, err), c.status)
            << c.shift << " s: " << out.str();
    }
    // Over a bed of 0.3 the bursts rise 2.7-fold, not the fourfold of an attack: still the reference's
    // attacks, at their times. Over 0.45 (1.6-fold) they no longer stand out.
    const struct {
        float bed;
        int status;
    } beds[] = {{0.3f, 0}, {0.45f, 1}};
    for (const auto& c : beds) {
        std::ostringstream out, err;
        EXPECT_EQ(
            runCompare(a, writeWave(folder, "bed.wav", withBed(bursts(0.0), c.bed), 2), onsets, out, err),
            c.status)
            << "bed " << c.bed << ": " << out.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(runCompare(a, writeWave(folder, "silence.wav", std::vector<float>(bursts(0).size()), 2), onsets,
                         out, err),
              1)
        << "no attacks at all is no match";
}

} // namespace
} // namespace kuvaro::host
