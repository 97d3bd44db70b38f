// SPDX-License-Identifier: GPL-2.0-or-later
// A released note through a resonant filter, then long silence, with the host's flush-to-zero cleared: no
// subnormal value may reach the outputs, silent blocks may not cost more than sounding ones, and the plug-in
// must hand the host's floating-point state back as it got it.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define KUVARO_HOST_MXCSR 1
#endif

namespace kuvaro::host {
namespace {

constexpr int kParamsPerSlot = 15;
constexpr int kAttack = 2, kRelease = 4, kFilterOn = 7, kFilterType = 8, kSlope = 9, kCutoff = 10,
              kResonance = 11;
constexpr std::int32_t kFrames = 512;

// The control bits only: the exception flags below them are sticky and any arithmetic may raise them.
unsigned floatState() {
#if defined(KUVARO_HOST_MXCSR)
    return _mm_getcsr() & ~0x3Fu;
#else
    return 0;
#endif
}

void clearFlushToZero() {
#if defined(KUVARO_HOST_MXCSR)
    // Flush-to-zero (bit 15) and denormals-are-zero (bit 6) off: subnormals reach the plug-in's arithmetic.
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
#endif
}

} // namespace

void runDenormalChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("denormal.tail");
    clearFlushToZero();
    const unsigned hostFloatState = floatState();
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("denormal.tail", why);
        return;
    }
    const int note = context.notesToPlay().front();
    const int slot = note - 36;
    const double tailSeconds = context.quick() ? 8.0 : 30.0;
    const int tailBlocks = static_cast<int>(tailSeconds * 44100.0 / kFrames) / 4;
    std::vector<double> sounding, silent;
    RunStats all;
    bool stateKept = true;
    // Each filter type in turn; a quarter of the tail each. The resonant ones ring down longest.
    for (int type = 0; type < 4; ++type) {
        const std::int32_t base = slot * kParamsPerSlot;
        rig.setParameter(base + kFilterOn, 1.0f);
        rig.setParameter(base + kFilterType, static_cast<float>(type));
        rig.setParameter(base + kSlope, 1.0f);
        rig.setParameter(base + kCutoff, 0.3f);
        rig.setParameter(base + kResonance, 0.95f);
        rig.setParameter(base + kAttack, 0.0f);
        rig.setParameter(base + kRelease, 0.3f);
        rig.noteOn(note, 127);
        for (int block = 0; block < 86; ++block) { // one second
            const BlockStats stats = rig.render(kFrames);
            all.add(stats);
            sounding.push_back(stats.seconds);
            stateKept = stateKept && floatState() == hostFloatState;
        }
        rig.noteOff(note);
        for (int block = 0; block < tailBlocks; ++block) {
            const BlockStats stats = rig.render(kFrames);
            all.add(stats);
            // The second half of the tail: well after the release has ended.
            if (block > tailBlocks / 2) {
                silent.push_back(stats.seconds);
            }
            stateKept = stateKept && floatState() == hostFloatState;
        }
    }
    if (!all.sane(why) || all.subnormals > 0) {
        report.fail("denormal.tail",
                    why.empty() ? std::to_string(all.subnormals) + " subnormal output values" : why);
        return;
    }
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.0f", tailSeconds);
    report.pass("denormal.tail", std::string("4 filter types, a released note and ") + seconds +
                                     " s of silence with flush-to-zero off: no subnormal output value");
    report.begin("denormal.float-state");
    report.verdict("denormal.float-state", stateKept,
                   stateKept ? "the host's floating-point control state is the same after every block"
                             : "a block returned with the host's floating-point control state changed");
    if (!context.hasSound()) {
        report.skip("denormal.silent-cost",
                    "no note makes a sound: there is no sounding block to compare with");
        return;
    }
    report.begin("denormal.silent-cost");
    const double soundingMedian = percentile(sounding, 0.5);
    const double silentMedian = percentile(silent, 0.5);
    // A filter state running into subnormals costs many times a normal block; timer noise does not.
    const bool ok = silentMedian <= 1.5 * soundingMedian + 5e-6;
    report.verdict("denormal.silent-cost", ok,
                   "median block " + formatMicroseconds(silentMedian) + " in the silent tail against " +
                       formatMicroseconds(soundingMedian) + " while sounding");
}

} // namespace kuvaro::host
