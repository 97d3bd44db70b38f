// SPDX-License-Identifier: GPL-2.0-or-later
// What the plug-in is, and which of the slot notes 36..83 make sound: later modules judge "should sound"
// only for those.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <cstdio>
#include <string>

namespace kuvaro::host {
namespace {

// Creates an instance, rejects one whose record could not be rendered, and then finds by trial
// which notes are audible. The record is examined before start(), so an unusable plug-in is never
// opened or asked for audio. Each note is then played alone for 16 blocks and cut off before the
// next. The audible notes go out twice: as a plain list in the report's data, and as text with
// consecutive notes folded into ranges, so that 36, 37, 38, 41 reads "36..38, 41". The folding
// expects ascending notes, which the probing loop supplies.
std::string noteRanges(const std::vector<int>& notes) {
    std::string text;
    for (std::size_t i = 0; i < notes.size();) {
        std::size_t j = i;
        while (j + 1 < notes.size() && notes[j + 1] == notes[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(notes[i]);
        if (j > i) {
            text += ".." + std::to_string(notes[j]);
        }
        i = j + 1;
    }
    return text;
}

// The cast shows negative flags as their bit pattern, so -1 gives 0xffffffff. That is the longest
// case and needs 11 of the 16 bytes with the NUL.
std::string hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

} // namespace

void runProbeChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("probe.create");
    PluginRig rig;
    if (!rig.create(context.options.pluginPath)) {
        report.fail("probe.create", rig.error());
        report.data("created", "0");
        return;
    }
    const AEffect& record = *rig.effect();
    std::string problem;
    // Only the first problem found is reported. The upper limit matches the 64 output buffers that
    // the rig allocates at most; with more, the plug-in would be handed fewer pointers than it
    // claims.
    if (record.numOutputs <= 0 || record.numOutputs > 64) {
        problem = "it claims " + std::to_string(record.numOutputs) + " outputs";
    } else if (record.numParams < 0) {
        problem = "it claims " + std::to_string(record.numParams) + " parameters";
    } else if (!record.process && !record.processReplacing) {
        problem = "it has no process function";
    } else if ((record.flags & effFlagsCanReplacing) && !record.processReplacing) {
        problem = "it claims processReplacing but leaves the pointer null";
    }
    if (!problem.empty()) {
        report.fail("probe.create", "the record is unusable: " + problem);
        report.data("created", "0");
        return;
    }
    report.pass("probe.create", "entry point " + rig.plugin().entryName() + ", " +
                                    std::to_string(record.numParams) + " parameters, " +
                                    std::to_string(record.numOutputs) + " outputs, flags " +
                                    hex(record.flags));

    report.begin("probe.sound");
    rig.start();
    std::vector<int> sounding;
    for (int note = 36; note <= 83; ++note) {
        rig.noteOn(note, 100);
        const RunStats run = rig.renderBlocks(16, 512);
        // One audible block out of 16 is enough, so a short sound or one with a slow start within
        // those 8192 frames still counts.
        if (run.silentBlocks < run.blocks) {
            sounding.push_back(note);
        }
        rig.noteOff(note);
        rig.midi(0xB0, 120, 0); // all sound off: the next note starts from silence
        // These two blocks carry the note-off and the controller to the plug-in. Their results are
        // dropped, so a decaying tail is not credited to the next note.
        rig.renderBlocks(2, 512);
    }
    std::string notes;
    for (int note : sounding) {
        notes += std::to_string(note) + " ";
    }
    report.data("sounding-notes", notes);
    // A plug-in without any audible note is reported as information and not as a failure, since it
    // may be working with no content loaded.
    if (sounding.empty()) {
        report.info("probe.sound",
                    "no note of 36..83 makes a sound (no content?): the checks that need sound "
                    "are skipped");
    } else {
        report.info("probe.sound", "notes that sound: " + noteRanges(sounding) + " (" +
                                       std::to_string(sounding.size()) + " of 48)");
    }
}

} // namespace kuvaro::host
