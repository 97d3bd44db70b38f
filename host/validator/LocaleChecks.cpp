// SPDX-License-Identifier: GPL-2.0-or-later
// The same results under the C locale and under a locale with a decimal comma, and the process's locale left
// as the host set it.
#include "host/validator/HostLocale.h"
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

namespace kuvaro::host {
namespace {

// What a host would see and keep: texts, the state, and the sound for one MIDI sequence.
struct Fingerprint {
    std::string texts;
    std::vector<unsigned char> state;
    // Both runs start from the same value, so equal output bytes end in equal hashes.
    std::uint64_t audioHash = 1469598103934665603ULL;
};

// Sets the parameters first, so that the texts, the chunk and the sound all depend on them. If the
// rig does not start, `created` is false and the print stays empty.
Fingerprint fingerprint(const ValidatorContext& context, bool& created) {
    Fingerprint print;
    PluginRig rig;
    std::string why;
    created = startRig(rig, context.options.pluginPath, why);
    if (!created) {
        return print;
    }
    for (std::int32_t i = 0; i < rig.parameterCount(); ++i) {
        // The values repeat every seven parameters between 0.125 and about 0.554: parameter 3 gets
        // 0.125 + 1.5 / 7, about 0.339.
        rig.setParameter(i, 0.125f + 0.5f * static_cast<float>(i % 7) / 7.0f);
        for (std::int32_t opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel}) {
            // The separator keeps field borders in the comparison: "ab" and "c" must not equal "a"
            // and "bc".
            print.texts += rig.plugin().text(opcode, i) + "|";
        }
    }
    for (std::int32_t opcode :
         {effGetEffectName, effGetVendorString, effGetProductString, effGetProgramName}) {
        print.texts += rig.plugin().text(opcode) + "|";
    }
    // Taken before any note is played, so the chunk reflects the parameters just set and not a
    // performance.
    print.state = rig.chunk();
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 90);
    }
    for (int block = 0; block < 20; ++block) {
        rig.render(512);
        for (int output = 0; output < rig.outputCount(); ++output) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(rig.output(output));
            for (std::size_t i = 0; i < 512 * sizeof(float); ++i) {
                // Hashes the raw bytes of each sample, so the comparison is bit for bit: even 0.0
                // against -0.0 counts as a difference.
                print.audioHash = (print.audioHash ^ bytes[i]) * 1099511628211ULL;
            }
        }
    }
    return print;
}

struct LocaleRun {
    Fingerprint print;
    bool created = false;
    bool unchanged = true;
    std::string changedTo;
};

// Sets the process's locale the way a host might (C library and C++ global), runs the plug-in, and checks
// that both are as they were afterwards.
LocaleRun runUnder(const ValidatorContext& context, const std::string& name) {
    setHostLocale(name);
    // Read back after setting, so that the comparison is with what the process really has and not
    // with the name asked for.
    const std::string before = hostLocaleNames();
    LocaleRun run;
    run.print = fingerprint(context, run.created);
    const std::string after = hostLocaleNames();
    run.unchanged = after == before;
    if (!run.unchanged) {
        run.changedTo = after;
    }
    // Comes after the comparison and also runs when creation failed, so the next run starts from C
    // whatever the plug-in did.
    setHostLocale("C");
    return run;
}

} // namespace

void runLocaleChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("locale.unchanged");
    // This run is the baseline for the decimal-comma comparison, so without an instance here there
    // is nothing to compare.
    const LocaleRun plain = runUnder(context, "C");
    if (!plain.created) {
        report.fail("locale.unchanged", "the plug-in cannot be created under the C locale");
        return;
    }
    const std::string comma = commaLocaleName();
    // Without a second locale only the C run can be judged, and the comparison is skipped rather
    // than passed.
    if (comma.empty()) {
        report.verdict("locale.unchanged", plain.unchanged,
                       plain.unchanged ? "the C locale is left as it was"
                                       : "the plug-in changed the process's locale to " + plain.changedTo);
        report.skip("locale.decimal-comma",
                    "no locale with a decimal comma is installed (de_DE.UTF-8, fr_FR.UTF-8, "
                    "...); the setup script installs them");
        return;
    }
    const LocaleRun other = runUnder(context, comma);
    const bool unchanged = plain.unchanged && other.unchanged;
    report.verdict("locale.unchanged", unchanged,
                   unchanged ? "C and " + comma + " are left as they were"
                             : "the plug-in changed the process's locale to " +
                                   (plain.unchanged ? other.changedTo : plain.changedTo));
    report.begin("locale.decimal-comma");
    // Only the first difference is named, in the order texts, state, audio. An instance that could
    // not be created under the comma locale shows up as differing texts, because the C run's texts
    // hold at least the separators.
    std::string differs;
    if (other.print.texts != plain.print.texts) {
        differs = "the parameter or name texts";
    } else if (other.print.state != plain.print.state) {
        differs = "the state chunk";
    } else if (other.print.audioHash != plain.print.audioHash) {
        differs = "the audio";
    }
    report.verdict("locale.decimal-comma", differs.empty(),
                   differs.empty() ? "texts, state and audio under " + comma + " are those under C"
                                   : differs + " under " + comma + " differ from those under C");
}

} // namespace kuvaro::host
