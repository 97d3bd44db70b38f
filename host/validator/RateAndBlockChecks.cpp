// SPDX-License-Identifier: GPL-2.0-or-later
// Sample-rate changes and block sizes, between and during playback, and rates no host should send.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <cmath>
#include <limits>

namespace kuvaro::host {
namespace {

// Runs a plug-in through changes of sample rate and block size, with its processing suspended
// around each change or with notes still sounding. Each check starts an instance of its own, so no
// instance carries its state into the next check. Checks that suspend queue fresh notes after
// resuming, and mostly require sound as well as sane output. Checks that change things during
// playback queue their notes once and ask only for sane output, because a held note may end by
// itself in the meantime.
constexpr float kRates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
// The largest size equals the rig's kMaxFrames; render() would cut anything longer down to that.
constexpr std::int32_t kBlockSizes[] = {0, 1, 7, 64, 4096, 8192};

// Only queues the notes, so they reach the plug-in with the next render call. No note-off follows
// here.
void holdNotes(PluginRig& rig, const ValidatorContext& context) {
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 100);
    }
}

// One block that is not silent is enough. A run without blocks counts as silent.
bool sounds(const RunStats& run) {
    return run.silentBlocks < run.blocks;
}

// Sane output, and sound where sound is expected; else the reason.
bool judge(const ValidatorContext& context, const RunStats& run, std::string& why) {
    if (!run.sane(why)) {
        return false;
    }
    if (context.hasSound() && !sounds(run)) {
        why = "held notes made no sound";
        return false;
    }
    return true;
}

void checkRatesBetween(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("rates.between");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("rates.between", why);
        return;
    }
    RunStats all;
    for (float rate : kRates) {
        // The plug-in is told the new rate while suspended, so it can rebuild whatever depends on
        // the rate before audio resumes.
        rig.suspend();
        rig.setSampleRate(rate);
        rig.resume();
        holdNotes(rig, context);
        // About 0.3 seconds at each rate, rounded down to whole blocks: 22050 Hz gives 12 blocks
        // and 192000 Hz gives 112. A fixed count would give the high rates much less time to
        // become audible.
        const RunStats run = rig.renderBlocks(static_cast<int>(rate * 0.3f / 512.0f), 512);
        all.add(run);
        // Judged rate by rate, so a failure can name the rate and one silent rate is not hidden by
        // the others. The sum is kept for the closing report.
        if (!judge(context, run, why)) {
            report.fail("rates.between", "at " + std::to_string(static_cast<int>(rate)) + " Hz: " + why);
            return;
        }
    }
    report.pass("rates.between", "22050..192000 Hz, suspended around each change: " + describeRun(all));
}

void checkRatesDuring(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("rates.during");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("rates.during", why);
        return;
    }
    holdNotes(rig, context);
    RunStats run;
    // Three rounds over eight rates give 120 blocks. Going round again adds the large drop from
    // 192000 to 22050 Hz, which a single ascending pass would miss.
    for (int round = 0; round < 3; ++round) {
        for (float rate : kRates) {
            rig.setSampleRate(rate);
            run.add(rig.renderBlocks(5, 512));
        }
    }
    // C++ does not fix the order in which arguments are evaluated. Calling sane again inside the
    // last argument makes sure that why is filled before it is read there.
    report.verdict("rates.during", run.sane(why),
                   run.sane(why) ? "rate changed every 5 blocks while notes sound, " + describeRun(run)
                                 : why);
}

void checkHostileRates(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("rates.hostile");
    constexpr float kHostile[] = {0.0f,
                                  -44100.0f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  1e-30f,
                                  1.0f,
                                  1e9f};
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("rates.hostile", why);
        return;
    }
    RunStats run;
    for (float rate : kHostile) {
        rig.suspend();
        rig.setSampleRate(rate);
        // Announces the same rate a second time through the combined opcode, so a plug-in that
        // handles only one of the two messages still meets the value.
        rig.plugin().dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, rate);
        rig.resume();
        holdNotes(rig, context);
        const RunStats block = rig.renderBlocks(4, 512);
        run.add(block);
        // Silence is accepted at these rates; only the output has to stay sane. Testing each group
        // of four blocks on its own ties a failure to the rate that caused it.
        if (!block.sane(why)) {
            report.fail("rates.hostile", "after a sample rate of " + formatValue(rate) + ": " + why);
            return;
        }
    }
    // The plug-in must still work at a real rate afterwards.
    rig.suspend();
    rig.setSampleRate(44100.0f);
    rig.resume();
    holdNotes(rig, context);
    const RunStats after = rig.renderBlocks(16, 512);
    // Back at a real rate the stricter test applies again, so an instance that survived but fell
    // silent fails here.
    if (!judge(context, after, why)) {
        report.fail("rates.hostile", "back at 44100 Hz after the hostile rates: " + why);
        return;
    }
    report.pass("rates.hostile",
                "rates 0, -44100, NaN, Inf, 1e-30, 1, 1e9 and back to 44100 Hz, worst block " +
                    formatMicroseconds(run.worstSeconds));
}

void checkBlockSizesBetween(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("blocks.between");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("blocks.between", why);
        return;
    }
    RunStats all;
    for (std::int32_t size : kBlockSizes) {
        rig.suspend();
        rig.setBlockSize(size);
        rig.resume();
        holdNotes(rig, context);
        // About 0.2 s of audio, or ten empty blocks for size 0.
        const int blocks = size == 0 ? 10 : std::max(2, 8820 / size);
        const RunStats run = rig.renderBlocks(blocks, size);
        all.add(run);
        // Blocks without frames cannot carry sound, so only sanity is tested for size 0.
        const bool ok = size == 0 ? run.sane(why) : judge(context, run, why);
        if (!ok) {
            report.fail("blocks.between", "with blocks of " + std::to_string(size) + " frames: " + why);
            return;
        }
    }
    report.pass("blocks.between",
                "block sizes 0, 1, 7, 64, 4096, 8192 announced and used: " + describeRun(all));
}

void checkBlockSizesDuring(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("blocks.during");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why, 44100.0f, 64)) {
        report.fail("blocks.during", why);
        return;
    }
    holdNotes(rig, context);
    // Frames per call change without notice, beyond the announced size too, as some hosts do at loop points.
    constexpr std::int32_t kSizes[] = {64, 1, 7, 8192, 0, 333, 4096, 64, 2, 8191};
    RunStats run;
    for (int round = 0; round < 4; ++round) {
        for (std::int32_t size : kSizes) {
            // Even rounds use the replacing call if the plug-in offers it, and odd rounds the
            // accumulating one, so both paths meet all the sizes within the same held notes: 40
            // calls in total.
            run.add(rig.render(size, round % 2 == 1));
        }
    }
    report.verdict("blocks.during", run.sane(why),
                   run.sane(why) ? "frames per call varied 0..8192 against an announced 64, replacing and "
                                   "accumulating, " +
                                       describeRun(run)
                                 : why);
}

} // namespace

// The rates that no host should send come last, after the checks with ordinary values have
// reported.
void runRateAndBlockChecks(ValidatorContext& context) {
    checkRatesBetween(context);
    checkRatesDuring(context);
    checkBlockSizesBetween(context);
    checkBlockSizesDuring(context);
    checkHostileRates(context);
}

} // namespace kuvaro::host
