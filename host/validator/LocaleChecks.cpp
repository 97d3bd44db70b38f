// SPDX-License-Identifier: GPL-2.0-or-later
// The same results under the C locale and under a locale with a decimal comma, and the process's locale left
// as the host set it.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale>

namespace kuvaro::host {
namespace {

// What a host would see and keep: texts, the state, and the sound for one MIDI sequence.
struct Fingerprint {
    std::string texts;
    std::vector<unsigned char> state;
    std::uint64_t audioHash = 1469598103934665603ULL;
};

Fingerprint fingerprint(const ValidatorContext& context, bool& created) {
    Fingerprint print;
    PluginRig rig;
    std::string why;
    created = startRig(rig, context.options.pluginPath, why);
    if (!created) {
        return print;
    }
    for (std::int32_t i = 0; i < rig.parameterCount(); ++i) {
        rig.setParameter(i, 0.125f + 0.5f * static_cast<float>(i % 7) / 7.0f);
        for (std::int32_t opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel}) {
            print.texts += rig.plugin().text(opcode, i) + "|";
        }
    }
    for (std::int32_t opcode :
         {effGetEffectName, effGetVendorString, effGetProductString, effGetProgramName}) {
        print.texts += rig.plugin().text(opcode) + "|";
    }
    print.state = rig.chunk();
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 90);
    }
    for (int block = 0; block < 20; ++block) {
        rig.render(512);
        for (int output = 0; output < rig.outputCount(); ++output) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(rig.output(output));
            for (std::size_t i = 0; i < 512 * sizeof(float); ++i) {
                print.audioHash = (print.audioHash ^ bytes[i]) * 1099511628211ULL;
            }
        }
    }
    return print;
}

// A locale whose decimal separator is a comma, or empty when none is installed.
std::string commaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                             "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
        if (locale_t probe = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) {
            const bool comma = std::strcmp(::nl_langinfo_l(RADIXCHAR, probe), ",") == 0;
            ::freelocale(probe);
            if (comma) {
                return name;
            }
        }
    }
    return {};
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
    ::setenv("LANG", name.c_str(), 1);
    ::setenv("LC_ALL", name.c_str(), 1);
    std::setlocale(LC_ALL, name.c_str());
    std::locale::global(std::locale(name.c_str()));
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::string beforeCxx = std::locale().name();
    LocaleRun run;
    run.print = fingerprint(context, run.created);
    const std::string after = std::setlocale(LC_ALL, nullptr);
    const std::string afterCxx = std::locale().name();
    run.unchanged = after == before && afterCxx == beforeCxx;
    if (!run.unchanged) {
        run.changedTo = after + " / " + afterCxx;
    }
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    return run;
}

} // namespace

void runLocaleChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("locale.unchanged");
    const LocaleRun plain = runUnder(context, "C");
    if (!plain.created) {
        report.fail("locale.unchanged", "the plug-in cannot be created under the C locale");
        return;
    }
    const std::string comma = commaLocale();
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
