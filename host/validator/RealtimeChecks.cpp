// SPDX-License-Identifier: GPL-2.0-or-later
// The realtime checker's self-test (in the host variant that has it), and the worst-case block time with 48
// filtered voices at 96 kHz in 64-frame blocks.
#include "host/validator/ApartRun.h"
#include "host/validator/PluginRig.h"
#include "host/validator/RealtimeBracket.h"
#include "host/validator/ValidatorModules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kuvaro::host {
namespace {

// Proves that the realtime checker reacts to an allocation, then measures how long blocks take
// under a heavy load. The load is made by editing the plug-in's own state chunk byte by byte: 48
// slots receive samples known to sound and costly settings. The edited chunk is loaded back and
// all 48 notes are held over a long run of short blocks. The offsets below describe that chunk, so
// they must agree with the layout the instrument writes. Block times are reported but set no
// limit; bad output or early silence is what fails.
constexpr std::size_t kValuesOffset = 32;
// The selections follow directly after the values: 48 slots of 15 four-byte floats take 2880
// bytes, and 32 + 2880 is 2912.
constexpr std::size_t kSelectionsOffset = 2912;
constexpr std::size_t kSelectionSize = 24;
constexpr int kParamsPerSlot = 15;

// An allocation inside the bracket, in a child process: the checker must stop it and say why.
void checkSelfTest(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    if (!kRealtimeChecks) {
        report.skip("realtime.self-test", "this host was built without the realtime checker (the realtime "
                                          "variant of kuvaro-host has it)");
        return;
    }
    report.begin("realtime.self-test");
    const ApartResult result = runApart(
        [](int fd) {
            // The checker reports on the error output: here it is what the body sends back.
            ::dup2(fd, 2);
            enterRealtime();
            // The volatile pointer keeps the optimiser from removing an allocation whose result is
            // otherwise unused.
            void* volatile block = std::malloc(64);
            leaveRealtime();
            std::free(block);
            return 0;
        },
        60);
    const std::string& text = result.output;
    // Both signs are needed: the child must end abnormally and its output must contain the
    // checker's message. A crash for some other reason therefore does not count as a detection,
    // and a child that runs through returns 0.
    const bool tripped =
        (result.crashed || result.exitCode != 0) && text.find("Real-time violation") != std::string::npos;
    report.verdict("realtime.self-test", tripped,
                   tripped ? "an allocation inside the realtime bracket is reported"
                           : "an allocation inside the realtime bracket went unreported: the realtime checks "
                             "cannot be trusted");
}

// Every slot gets one of the sounding slots' samples, a 24 dB filter and a loop; outputs spread over the
// pairs.
std::vector<unsigned char> fortyEightVoices(const std::vector<unsigned char>& state,
                                            const std::vector<int>& notes) {
    // Edits a copy, so the selections read from state stay the original ones even after their
    // slots in the copy have been overwritten.
    std::vector<unsigned char> heavy = state;
    for (int slot = 0; slot < 48; ++slot) {
        // Notes map to slots by subtracting 36, and the list repeats when it is shorter than 48.
        // With notes 36 and 40, slot 3 takes note 40 and so copies the selection of slot 4. The
        // list must not be empty, since its size is the divisor.
        const std::size_t from =
            static_cast<std::size_t>(notes[static_cast<std::size_t>(slot) % notes.size()] - 36);
        std::memcpy(&heavy[kSelectionsOffset + static_cast<std::size_t>(slot) * kSelectionSize],
                    &state[kSelectionsOffset + from * kSelectionSize], kSelectionSize);
        // Writes one float into the byte vector with memcpy, which needs no alignment. Slot 2,
        // number 10 lands at 32 + (2 * 15 + 10) * 4, which is byte 192.
        const auto set = [&](int number, float value) {
            std::memcpy(&heavy[kValuesOffset + static_cast<std::size_t>(slot * kParamsPerSlot + number) * 4],
                        &value, 4);
        };
        set(0, 0.0f);                          // Start
        set(1, 1.0f);                          // End
        set(5, 0.0f);                          // loop
        set(7, 1.0f);                          // filter on
        set(8, static_cast<float>(slot % 4));  // every filter type
        set(9, 1.0f);                          // 24 dB
        set(10, 0.6f);                         // cutoff
        set(11, 0.5f);                         // resonance
        set(14, static_cast<float>(slot % 4)); // output pair
    }
    return heavy;
}

void checkFortyEightVoices(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    if (!context.hasSound()) {
        report.skip("realtime.48-voices", "no note makes a sound: 48 voices need content");
        return;
    }
    report.begin("realtime.48-voices");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why, 96000.0f, 64)) {
        report.fail("realtime.48-voices", why);
        return;
    }
    const std::vector<unsigned char> state = rig.chunk();
    // The chunk must reach the end of the last selection, 2912 + 48 * 24 = 4064 bytes. The edits
    // above write at fixed offsets without testing them, so a shorter chunk has to be turned away
    // here.
    if (state.size() < kSelectionsOffset + 48 * kSelectionSize) {
        report.skip("realtime.48-voices", "the state chunk is not laid out as this instrument's");
        return;
    }
    const std::vector<unsigned char> heavy = fortyEightVoices(state, context.soundingNotes);
    rig.setChunk(heavy.data(), static_cast<std::int32_t>(heavy.size()));
    // All 48 notes are queued for the first block and none is released, so the voices overlap for
    // the whole run.
    for (int note = 36; note <= 83; ++note) {
        rig.noteOn(note, 100);
    }
    const double seconds = context.quick() ? 10.0 : 30.0;
    // At 64 frames a block, 30 seconds make 45000 blocks, and the quick run of 10 seconds makes
    // 15000.
    const int blocks = static_cast<int>(seconds * 96000.0 / 64.0);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(blocks));
    RunStats run, lastSecond;
    for (int block = 0; block < blocks; ++block) {
        const BlockStats stats = rig.render(64);
        run.add(stats);
        times.push_back(stats.seconds);
        // The last 1500 blocks are 96000 frames, exactly one second. They are gathered apart
        // because the totals of the whole run would not show that the voices had stopped early.
        if (block >= blocks - 1500) {
            lastSecond.add(stats);
        }
    }
    if (!run.sane(why)) {
        report.fail("realtime.48-voices", why);
        return;
    }
    if (lastSecond.silentBlocks == lastSecond.blocks) {
        report.fail("realtime.48-voices", "the 48 held voices fell silent before the end");
        return;
    }
    // A block of 64 frames lasts about 667 microseconds at 96 kHz. A mean of 100 microseconds
    // would therefore be shown as a load of 15.0%.
    const double budget = 64.0 / 96000.0;
    const double mean = run.totalSeconds / static_cast<double>(run.blocks);
    char load[32];
    std::snprintf(load, sizeof load, "%.1f%%", 100.0 * mean / budget);
    std::vector<double> sorted = times;
    const double p99 = percentile(sorted, 0.99);
    const double p999 = percentile(sorted, 0.999);
    report.pass("realtime.48-voices",
                std::to_string(run.blocks) + " blocks (" + std::to_string(static_cast<int>(seconds)) +
                    " s), worst " + formatMicroseconds(run.worstSeconds) + ", 99.9% " +
                    formatMicroseconds(p999) + ", 99% " + formatMicroseconds(p99) + ", mean " +
                    formatMicroseconds(mean) + " (" + load + " of the " + formatMicroseconds(budget) +
                    " a block lasts), peak " + formatDecibels(run.peak));
}

} // namespace

void runRealtimeChecks(ValidatorContext& context) {
    checkSelfTest(context);
    checkFortyEightVoices(context);
}

} // namespace kuvaro::host
