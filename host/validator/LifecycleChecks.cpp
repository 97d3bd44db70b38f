// SPDX-License-Identifier: GPL-2.0-or-later
// Creation and destruction, several instances at once, process before resume, suspend and resume with notes
// held, resume on another thread than the one that created the instance, and the editor while another thread
// renders blocks.
#include "host/Environment.h"
#include "host/validator/EditorWindow.h"
#include "host/validator/PluginRig.h"
#include "host/validator/QuietErrorBoxes.h"
#include "host/validator/RealtimeBracket.h"
#include "host/validator/ValidatorModules.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace kuvaro::host {
namespace {

void holdNotes(PluginRig& rig, const std::vector<int>& notes) {
    for (int note : notes) {
        rig.noteOn(note, 100);
    }
}

void checkCreateDestroy(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("lifecycle.create-destroy");
    RunStats run;
    for (int i = 0; i < 50; ++i) {
        PluginRig rig;
        if (!rig.create(context.options.pluginPath)) {
            report.fail("lifecycle.create-destroy",
                        "creation " + std::to_string(i + 1) + " failed: " + rig.error());
            return;
        }
        // Half of them only created and closed, as a host that merely looks does; half resumed and played.
        if (i % 2 == 1) {
            rig.start();
            rig.noteOn(context.notesToPlay().front());
            run.add(rig.renderBlocks(4, 512));
            rig.suspend();
        }
    }
    std::string why;
    report.verdict("lifecycle.create-destroy", run.sane(why),
                   run.sane(why) ? "50 instances, 25 of them resumed and rendered" : why);
}

void checkInstancesAtOnce(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("lifecycle.instances");
    constexpr int kInstances = 4;
    std::unique_ptr<PluginRig> rigs[kInstances];
    for (auto& rig : rigs) {
        rig = std::make_unique<PluginRig>();
        std::string error;
        if (!startRig(*rig, context.options.pluginPath, error)) {
            report.fail("lifecycle.instances", error);
            return;
        }
        holdNotes(*rig, context.notesToPlay());
    }
    RunStats run;
    for (int block = 0; block < 20; ++block) {
        for (auto& rig : rigs) {
            run.add(rig->render(512));
        }
    }
    // Destroyed in another order than created: no instance may depend on another's life.
    rigs[1].reset();
    for (int block = 0; block < 5; ++block) {
        run.add(rigs[0]->render(512));
        run.add(rigs[3]->render(512));
    }
    std::string why;
    report.verdict("lifecycle.instances", run.sane(why),
                   run.sane(why)
                       ? std::to_string(kInstances) + " instances rendered in turn, " + describeRun(run)
                       : why);
}

void checkProcessBeforeResume(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("lifecycle.process-before-resume");
    RunStats run;
    {
        // Not even opened: some hosts render before they have said anything.
        PluginRig rig;
        if (!rig.create(context.options.pluginPath)) {
            report.fail("lifecycle.process-before-resume", rig.error());
            return;
        }
        holdNotes(rig, context.notesToPlay());
        run.add(rig.renderBlocks(4, 512));
        run.add(rig.renderBlocks(2, 512, true));
    }
    {
        PluginRig rig;
        rig.create(context.options.pluginPath);
        rig.plugin().open();
        rig.setSampleRate(48000.0f);
        rig.setBlockSize(256);
        holdNotes(rig, context.notesToPlay());
        run.add(rig.renderBlocks(8, 256));
        rig.resume();
        run.add(rig.renderBlocks(8, 256));
    }
    std::string why;
    report.verdict("lifecycle.process-before-resume", run.sane(why),
                   run.sane(why) ? "blocks before effOpen and before resume: " + describeRun(run) : why);
}

void checkSuspendResume(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("lifecycle.suspend-resume");
    PluginRig rig;
    std::string error;
    if (!startRig(rig, context.options.pluginPath, error)) {
        report.fail("lifecycle.suspend-resume", error);
        return;
    }
    holdNotes(rig, context.notesToPlay());
    RunStats before = rig.renderBlocks(10, 512);
    rig.suspend();
    rig.suspend();
    RunStats run = before;
    run.add(rig.renderBlocks(2, 512)); // hosts do render while suspended, now and then
    rig.resume();
    rig.resume();
    // Release tails of the voices a resume cut are gone; what comes now must be silence.
    RunStats after = rig.renderBlocks(10, 512);
    run.add(after);
    std::string why;
    if (!run.sane(why)) {
        report.fail("lifecycle.suspend-resume", why);
        return;
    }
    report.pass("lifecycle.suspend-resume",
                "suspend and resume twice each with notes held, " + describeRun(run));
    if (!context.hasSound()) {
        report.skip("lifecycle.resume-silences", "no note makes a sound");
        return;
    }
    report.begin("lifecycle.resume-silences");
    const bool sounded = before.silentBlocks < before.blocks;
    const bool silentAfter = after.silentBlocks == after.blocks;
    report.verdict("lifecycle.resume-silences", sounded && silentAfter,
                   !sounded      ? "the held notes made no sound before the suspend"
                   : silentAfter ? "the held notes sounded, and resume silenced them"
                                 : "notes held across suspend/resume still sound after the resume");
    rig.noteOn(context.soundingNotes.front());
    const RunStats again = rig.renderBlocks(16, 512);
    report.begin("lifecycle.plays-after-resume");
    report.verdict("lifecycle.plays-after-resume", again.silentBlocks < again.blocks,
                   again.silentBlocks < again.blocks ? "a new note sounds after the resume"
                                                     : "a new note after the resume stays silent");
}

// An instance created on this thread and started without its resume, which a second thread then makes as a
// host's audio thread does: first and later resumes inside the realtime bracket, blocks between them.
// `meanwhile` runs on this thread at the same time.
template <typename Meanwhile>
bool resumeOnAnotherThread(PluginRig& rig, const std::string& path, RunStats& run, Meanwhile&& meanwhile) {
    if (!rig.create(path)) {
        return false;
    }
    rig.plugin().open();
    rig.setSampleRate(44100.0f);
    rig.setBlockSize(512);
    std::thread audio([&] {
        for (int resume = 0; resume < 2; ++resume) {
            {
                RealtimeScope realtime;
                rig.resume();
            }
            run.add(rig.renderBlocks(8, 512));
        }
    });
    meanwhile();
    audio.join();
    // The creating thread's next call: what the resumes left to it is done before it returns.
    rig.plugin().dispatch(effEditIdle);
    return true;
}

void checkResumeOnAnotherThread(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    const char* check = "lifecycle.resume-on-another-thread";
    report.begin(check);
    const std::string& path = context.options.pluginPath;
    std::string why;
    RunStats run;

    PluginRig plain;
    if (!resumeOnAnotherThread(plain, path, run, [] {})) {
        report.fail(check, plain.error());
        return;
    }
    std::string found = "no note sounds with this content";
    if (context.hasSound()) {
        plain.noteOn(context.soundingNotes.front());
        const RunStats after = plain.renderBlocks(8, 512);
        run.add(after);
        if (after.silentBlocks == after.blocks) {
            report.fail(check, "after resumes on another thread and a call on the creating one, note " +
                                   std::to_string(context.soundingNotes.front()) + " stays silent");
            return;
        }
        found = "the content was read and note " + std::to_string(context.soundingNotes.front()) + " sounds";
    }

    // A state restored on the creating thread while the other thread resumes is the state that stays.
    PluginRig fresh;
    if (!fresh.create(path)) {
        report.fail(check, fresh.error());
        return;
    }
    const std::vector<unsigned char> state = fresh.chunk();
    PluginRig restoring;
    resumeOnAnotherThread(restoring, path, run,
                          [&] { restoring.setChunk(state.data(), static_cast<std::int32_t>(state.size())); });
    if (restoring.chunk() != state) {
        report.fail(check, "a state restored while another thread resumed was changed afterwards");
        return;
    }

    // Without content: the error box and the dialog are the creating thread's, where they must not wait for
    // a user of the validator.
    std::string withoutContent;
    if (!context.options.contentDir.empty()) {
        const std::string empty = context.runFolder + "/resume-without-content/";
        std::filesystem::create_directories(empty);
        PluginRig missing;
        bool created = true;
        {
            EnvironmentOverride environment;
            environment.set("KUVARO_CONTENT_PATH", empty.c_str());
            if (!withoutErrorBoxes([&] { created = resumeOnAnotherThread(missing, path, run, [] {}); })) {
                withoutContent = "; without content not tried (its error box would wait for a click here)";
            }
        }
        if (!created) {
            report.fail(check, missing.error());
            return;
        }
        if (withoutContent.empty()) {
            missing.noteOn(36);
            run.add(missing.renderBlocks(4, 512));
        }
    }
    report.verdict(check, run.sane(why),
                   run.sane(why)
                       ? "first and later resumes on a second thread in the realtime bracket, then a "
                         "call on the creating thread: " +
                             found + "; a state restored meanwhile stays" + withoutContent + "; " +
                             describeRun(run)
                       : why);
}

void checkEditor(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    PluginRig rig;
    std::string error;
    if (!startRig(rig, context.options.pluginPath, error)) {
        report.fail("lifecycle.editor", error);
        return;
    }
    if (!(rig.effect()->flags & effFlagsHasEditor)) {
        report.skip("lifecycle.editor", "the plug-in has no editor (has-editor flag clear)");
        return;
    }
    report.begin("lifecycle.editor-rect");
    ERect* rect = nullptr;
    rig.plugin().dispatch(effEditGetRect, 0, 0, &rect);
    const bool rectOk = rect && rect->right > rect->left && rect->bottom > rect->top;
    report.verdict("lifecycle.editor-rect", rectOk,
                   rectOk ? "effEditGetRect: " + std::to_string(rect->right - rect->left) + " x " +
                                std::to_string(rect->bottom - rect->top)
                          : "effEditGetRect gave no usable rectangle");
    if (context.display.empty()) {
        report.skip("lifecycle.editor", "no X display: the editor was not opened");
        return;
    }
    report.begin("lifecycle.editor");
    // The run hides the display from everything else; an editor connects to it on its own.
    setEnvironment("DISPLAY", context.display.c_str());
    EditorWindow window(context.display);
    if (!window.valid()) {
        report.skip("lifecycle.editor",
                    "cannot open a parent window on " + context.display + ": " + window.error());
        return;
    }
    holdNotes(rig, context.notesToPlay());
    // As in a host: the audio thread renders all along while the user-interface thread opens, idles and
    // closes the window.
    RunStats run;
    std::atomic<bool> rendering{true};
    std::thread audio([&] {
        while (rendering.load()) {
            run.add(rig.render(512));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    bool rectKept = true;
    for (int round = 0; round < 5; ++round) {
        rig.plugin().dispatch(effEditOpen, 0, 0, window.handle());
        for (int idle = 0; idle < 10; ++idle) {
            rig.plugin().dispatch(effEditIdle);
            window.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        rig.plugin().dispatch(effEditClose);
        ERect* after = nullptr;
        rig.plugin().dispatch(effEditGetRect, 0, 0, &after);
        rectKept = rectKept && after && after->right - after->left == rect->right - rect->left;
    }
    rendering.store(false);
    audio.join();
    run.add(rig.render(512));
    std::string why;
    if (!rectKept) {
        why = "effEditGetRect changed its width across open and close";
    }
    report.verdict("lifecycle.editor", rectKept && run.sane(why),
                   rectKept && run.sane(why)
                       ? "opened, idled and closed 5 times while another thread rendered, " + describeRun(run)
                       : why);
}

} // namespace

void runLifecycleChecks(ValidatorContext& context) {
    checkCreateDestroy(context);
    checkInstancesAtOnce(context);
    checkProcessBeforeResume(context);
    checkSuspendResume(context);
    checkResumeOnAnotherThread(context);
    checkEditor(context);
}

} // namespace kuvaro::host
