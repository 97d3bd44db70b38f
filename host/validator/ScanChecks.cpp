// SPDX-License-Identifier: GPL-2.0-or-later
// A scan the way hosts scan: in a child process with a time limit, with a host that answers 0 to nearly
// everything, rate and block size set before effOpen, and one block with null inputs.
#include "host/validator/ApartRun.h"
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <chrono>

namespace kuvaro::host {
namespace {

// Only the version query gets an answer: without one a plug-in may refuse to load at all.
VstIntPtr VSTCALLBACK scanCallback(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

constexpr int kScanSeconds = 20;

int scan(const ValidatorContext& context) {
    CheckReporter& report = *context.report;
    PluginRig rig;
    if (!rig.create(context.options.pluginPath, scanCallback)) {
        report.fail("scan.block", "creation failed under a scanning host: " + rig.error());
        return 0;
    }
    const HostedPlugin& plugin = rig.plugin();
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(512);
    plugin.open();
    plugin.text(effGetEffectName);
    plugin.text(effGetVendorString);
    plugin.dispatch(effGetPlugCategory);
    rig.resume();
    rig.passNullInputs(true);
    rig.noteOn(60, 100, 0);
    rig.noteOff(60, 256);
    RunStats run;
    run.add(rig.render(512));
    rig.suspend();
    rig.destroy();
    std::string why;
    report.verdict("scan.block", run.sane(why),
                   run.sane(why) ? "created, opened, one 512-frame block with null inputs, closed" : why);
    return 0;
}

} // namespace

void runScanChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("scan.child");
    const auto start = std::chrono::steady_clock::now();
    const ApartResult result = runApart([&context](int) { return scan(context); }, kScanSeconds);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!result.started) {
        report.fail("scan.child", "cannot start the scanning process");
    } else if (!result.finished) {
        report.fail("scan.child", "the scan did not finish within " + std::to_string(kScanSeconds) + " s");
    } else if (result.crashed) {
        report.fail("scan.child", "the scan crashed with " + result.crash);
    } else if (result.exitCode != 0) {
        report.fail("scan.child", "the scan ended with status " + std::to_string(result.exitCode));
    } else {
        report.pass("scan.child", "finished in " + std::to_string(static_cast<int>(ms)) + " ms (limit " +
                                      std::to_string(kScanSeconds) + " s)");
    }
}

} // namespace kuvaro::host
