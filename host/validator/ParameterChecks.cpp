// SPDX-License-Identifier: GPL-2.0-or-later
// Every parameter set to hostile values, then notes rendered: no bad output, and no explosion of the time a
// block takes. Also the parameter texts the host reads.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace kuvaro::host {
namespace {

// Plays the same held-and-released scene on one plug-in instance again and again while its
// parameters carry extreme values. It fails on output that is not sane or on blocks far slower
// than valid settings need. The parameter texts are read first, then the starting values are
// saved, and two scenes with valid values give the timing baseline. Next come one value
// everywhere, one parameter across the slots, and random mixtures, with a shared lambda judging
// each scene. A last scene with the saved values put back shows whether the instance still sounds.
constexpr float kHostileValues[] = {0.0f,
                                    1.0f,
                                    -1.0f,
                                    1e30f,
                                    -1e30f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    1e-40f,
                                    -1e-40f,
                                    0.5f};

// A slot instrument's parameters repeat per slot; indices with the same remainder share a meaning.
constexpr int kParamsPerSlot = 15;

// The run holds the combined statistics of the scene, while blockSeconds keeps the single timings,
// because a median cannot be rebuilt from combined figures.
struct Scene {
    RunStats run;
    std::vector<double> blockSeconds;
};

// Notes on, 16 blocks, notes off, 8 blocks: what a value meets at note-on, per tick and in the release.
Scene playScene(PluginRig& rig, const ValidatorContext& context) {
    Scene scene;
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 127);
    }
    // Block 0 delivers the notes queued above. At 512 frames a block, the notes are held for 8192
    // frames and then released for 4096.
    for (int block = 0; block < 24; ++block) {
        if (block == 16) {
            for (int note : context.notesToPlay()) {
                rig.noteOff(note);
            }
        }
        const BlockStats stats = rig.render(512);
        scene.run.add(stats);
        scene.blockSeconds.push_back(stats.seconds);
    }
    // Controller 120 silences whatever still rings, and the short render is what delivers it. That
    // block stays out of the statistics; without it, tails of one scene would add time and sound
    // to the next.
    rig.midi(0xB0, 120, 0);
    rig.render(64);
    return scene;
}

// Takes its argument by value, so the scene's own timings stay as they are whatever percentile
// does to the vector. A median hardly moves when a few blocks are delayed by the scheduler, where
// a mean would.
double median(std::vector<double> values) {
    return percentile(values, 0.5);
}

void checkTexts(ValidatorContext& context, PluginRig& rig) {
    CheckReporter& report = *context.report;
    report.begin("params.texts");
    const std::int32_t count = rig.parameterCount();
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i < count; ++i) {
        indices.push_back(i);
    }
    // Indices on both sides of the valid range: with 30 parameters these are -1, 30, 31 and the
    // two ends of the 32-bit range.
    indices.insert(indices.end(), {-1, count, count + 1, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()});
    std::size_t longest = 0;
    for (std::int32_t index : indices) {
        for (std::int32_t opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel}) {
            // Hosts hand over small buffers; a plug-in that writes far past the published limit overruns
            // them.
            unsigned char buffer[256];
            std::memset(buffer, 0x7f, sizeof buffer);
            rig.plugin().dispatch(opcode, index, 0, buffer);
            // Counts back over filler that is still untouched. The text "Gain" with its NUL leaves
            // written at 5, and a plug-in that writes nothing leaves it at 0, which is accepted.
            std::size_t written = sizeof buffer;
            while (written > 0 && buffer[written - 1] == 0x7f) {
                --written;
            }
            const void* end = std::memchr(buffer, 0, sizeof buffer);
            if (written > 64 || (written > 0 && !end)) {
                report.fail("params.texts", "opcode " + std::to_string(opcode) + " for index " +
                                                std::to_string(index) + " wrote " + std::to_string(written) +
                                                " bytes" + (end ? "" : " without a terminating NUL"));
                return;
            }
            // Reaching strlen with something written means the test above found a NUL inside the
            // buffer, so the scan ends within it.
            longest = std::max(longest, written ? std::strlen(reinterpret_cast<char*>(buffer)) : 0);
        }
    }
    report.pass("params.texts", "names, displays and labels of all " + std::to_string(count) +
                                    " parameters and of 5 indices outside them; longest text " +
                                    std::to_string(longest) + " characters");
}

} // namespace

void runParameterChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("params.hostile", why);
        return;
    }
    checkTexts(context, rig);

    const std::int32_t count = rig.parameterCount();
    // These must be read before the first setParameter call, since restore can only bring back
    // what was captured here.
    std::vector<float> defaults;
    for (std::int32_t i = 0; i < count; ++i) {
        defaults.push_back(rig.getParameter(i));
    }
    const auto restore = [&] {
        for (std::int32_t i = 0; i < count; ++i) {
            rig.setParameter(i, defaults[static_cast<std::size_t>(i)]);
        }
    };

    report.begin("params.hostile");
    playScene(rig, context); // warms caches and loads, so that the baseline is a fair one
    // The baseline is the dearer of the defaults and a valid heavy setting (every slot filtered at 24 dB,
    // resonant, reversed): hostile values may cost what valid ones can, not ten times more.
    const Scene defaultsScene = playScene(rig, context);
    // The bound tests the highest index set below, base + 11. With 30 parameters, slots 0 and 1
    // qualify (11 and 26), while slot 2 would need index 41 and ends the loop.
    for (std::int32_t slot = 0; slot * kParamsPerSlot + 11 < count; ++slot) {
        const std::int32_t base = slot * kParamsPerSlot;
        rig.setParameter(base + 6, 1.0f);  // reverse
        rig.setParameter(base + 7, 1.0f);  // filter on
        rig.setParameter(base + 9, 1.0f);  // 24 dB
        rig.setParameter(base + 10, 0.5f); // cutoff
        rig.setParameter(base + 11, 0.7f); // resonance
    }
    const Scene heavyScene = playScene(rig, context);
    restore();
    const Scene& baseline =
        median(heavyScene.blockSeconds) > median(defaultsScene.blockSeconds) ? heavyScene : defaultsScene;
    const double baselineMedian = median(baseline.blockSeconds);
    double worst = baseline.run.worstSeconds;
    std::string worstScene = &baseline == &heavyScene ? "the heavy valid setting" : "the defaults";
    int scenes = 0;
    // Reports the failure itself and returns false, so callers just leave the check. On success it
    // may raise worst, which starts from the baseline scene; the final figure can therefore name a
    // valid setting as the slowest.
    const auto judgeScene = [&](const std::string& name, const Scene& scene) {
        ++scenes;
        std::string why;
        if (!scene.run.sane(why)) {
            report.fail("params.hostile", name + ": " + why);
            return false;
        }
        // Hostile values may cost something, but not ten times a normal block.
        const double sceneMedian = median(scene.blockSeconds);
        // The fixed 200 microseconds keep timer noise from failing a very cheap plug-in: a
        // baseline of 5 microseconds allows 250, and one of 100 allows 1200.
        if (sceneMedian > 10.0 * baselineMedian + 200e-6) {
            report.fail("params.hostile", name + ": a block takes " + formatMicroseconds(sceneMedian) +
                                              " (median) against " + formatMicroseconds(baselineMedian) +
                                              " with valid values");
            return false;
        }
        if (scene.run.worstSeconds > worst) {
            worst = scene.run.worstSeconds;
            worstScene = name;
        }
        return true;
    };

    for (float value : kHostileValues) {
        for (std::int32_t i = 0; i < count; ++i) {
            rig.setParameter(i, value);
        }
        if (!judgeScene("every parameter = " + formatValue(value), playScene(rig, context))) {
            return;
        }
        restore();
        // Changes one meaning at a time across the slots: number 3 touches indices 3, 18, 33 and
        // so on. With at least 15 parameters each value gives 16 scenes, so the eleven values give
        // 176 before the mixtures.
        for (int number = 0; number < kParamsPerSlot && number < count; ++number) {
            for (std::int32_t i = number; i < count; i += kParamsPerSlot) {
                rig.setParameter(i, value);
            }
            char name[16] = {};
            rig.plugin().dispatch(effGetParamName, number, 0, name);
            name[sizeof name - 1] = 0;
            if (!judgeScene("parameter " + std::to_string(number) + " (" + name +
                                ") of every slot = " + formatValue(value),
                            playScene(rig, context))) {
                return;
            }
            restore();
        }
    }
    // Mixtures: every parameter gets its own hostile value, drawn with the seed.
    std::mt19937_64 random = context.random("params");
    const int mixtures = context.quick() ? 10 : 60;
    for (int mixture = 0; mixture < mixtures; ++mixture) {
        for (std::int32_t i = 0; i < count; ++i) {
            // Each mixture writes all indices again, so no restore is needed between two of them.
            // The draw picks one of eleven values, among them 1e-40, which is too small for a
            // normal float and is held as a subnormal.
            rig.setParameter(i, kHostileValues[random() % std::size(kHostileValues)]);
        }
        if (!judgeScene("random mixture " + std::to_string(mixture + 1) + " of hostile values",
                        playScene(rig, context))) {
            return;
        }
    }
    restore();
    const Scene after = playScene(rig, context);
    // Silence counts as a failure only if the context expects sound; one block that is not silent
    // is enough to pass.
    if (context.hasSound() && after.run.silentBlocks == after.run.blocks) {
        report.fail("params.hostile", "with the defaults restored, the notes no longer sound");
        return;
    }
    report.pass("params.hostile", std::to_string(scenes) + " scenes of hostile values (0, +-1, +-1e30, NaN, "
                                                           "+-Inf, +-1e-40, 0.5) with notes held");
    report.info("params.worst-block", formatMicroseconds(worst) + " with " + worstScene +
                                          " (512 frames; median " + formatMicroseconds(baselineMedian) +
                                          " with valid values)");
}

} // namespace kuvaro::host
