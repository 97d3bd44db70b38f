// SPDX-License-Identifier: GPL-2.0-or-later
// A second thread changes parameters and swaps the state (and with it the loaded samples) while the host
// thread renders. Judged: nothing bad in the output, and no block lost other than those the guarded work
// may silence.
//
// The lost-block criterion, through the AEffect record alone: one note that sounds in every block when played
// alone (checked first) is held on the host thread. The other thread counts its chunk restores in an epoch
// that is odd while a restore runs. A restore stops the note's voice (its sample is released and loaded
// again), so the host thread plays the note afresh after each one. A block is judged only when the epoch was
// even and the same before and after it, and the note was played at that epoch; a judged block whose eight
// outputs are all exactly zero is lost. Blocks that overlap a restore may be silenced by the guard and are
// counted as guarded instead.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace kuvaro::host {
namespace {

constexpr std::size_t kSelectionsOffset = 2912;
constexpr std::size_t kSelectionSize = 24;
constexpr int kParamsPerSlot = 15;
constexpr int kFirstNote = 36;
constexpr std::int32_t kFrames = 256;

// The first note that sounds in every block of two seconds when played alone: only such a note can tell a
// lost block from a quiet passage.
int steadyNote(const ValidatorContext& context) {
    for (int note : context.soundingNotes) {
        PluginRig rig;
        std::string why;
        if (!startRig(rig, context.options.pluginPath, why)) {
            return -1;
        }
        rig.noteOn(note, 100);
        const RunStats run = rig.renderBlocks(2 * 44100 / kFrames, kFrames);
        if (run.silentBlocks == 0) {
            return note;
        }
    }
    return -1;
}

// The state with the sounding slots' samples rotated, so that restoring it swaps loaded samples.
std::vector<unsigned char> rotatedState(const std::vector<unsigned char>& state,
                                        const std::vector<int>& notes) {
    std::vector<unsigned char> rotated = state;
    if (state.size() < kSelectionsOffset + 48 * kSelectionSize || notes.size() < 2) {
        return rotated;
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::size_t to = static_cast<std::size_t>(notes[i] - kFirstNote);
        const std::size_t from = static_cast<std::size_t>(notes[(i + 1) % notes.size()] - kFirstNote);
        std::memcpy(&rotated[kSelectionsOffset + to * kSelectionSize],
                    &state[kSelectionsOffset + from * kSelectionSize], kSelectionSize);
    }
    return rotated;
}

struct WorkerCounts {
    std::atomic<std::uint64_t> epoch{0};
    std::atomic<int> parameterCalls{0};
    std::atomic<int> chunkReads{0};
    std::atomic<int> chunkRestores{0};
};

} // namespace

void runThreadChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.skip(
        "threads.program-files",
        "program-file loads are not reachable through the plug-in's AEffect yet (the editor does them)");
    report.skip("threads.slot-operations",
                "slot operations are not reachable through the plug-in's AEffect yet (the editor does them)");

    const int note = context.hasSound() ? steadyNote(context) : -1;
    report.begin("threads.render-while-changing");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why, 44100.0f, kFrames)) {
        report.fail("threads.render-while-changing", why);
        return;
    }
    const std::vector<unsigned char> stateA = rig.chunk();
    const std::vector<unsigned char> stateB = rotatedState(stateA, context.soundingNotes);
    const int playedSlot = note >= 0 ? note - kFirstNote : -1;
    const std::int32_t parameters = rig.parameterCount();

    WorkerCounts counts;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        std::mt19937_64 random = context.random("threads.worker");
        constexpr float kValues[] = {0.0f,  0.25f, 1.0f,
                                     -1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
        std::vector<unsigned char> copy(stateA.size());
        auto nextRestore = std::chrono::steady_clock::now();
        bool useB = true;
        while (!stop.load()) {
            for (int i = 0; i < 50; ++i) {
                const std::int32_t index =
                    static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(std::max(parameters, 1)));
                // The played slot keeps its values: the criterion needs its note to sound.
                if (index / kParamsPerSlot != playedSlot) {
                    rig.setParameter(index, kValues[random() % std::size(kValues)]);
                    counts.parameterCalls.fetch_add(1);
                }
            }
            void* data = nullptr;
            const VstIntPtr size = rig.plugin().dispatch(effGetChunk, 0, 0, &data);
            if (data && size > 0) {
                std::memcpy(copy.data(), data, std::min(copy.size(), static_cast<std::size_t>(size)));
                counts.chunkReads.fetch_add(1);
            }
            if (std::chrono::steady_clock::now() >= nextRestore) {
                const auto& state = useB ? stateB : stateA;
                useB = !useB;
                const auto begin = std::chrono::steady_clock::now();
                counts.epoch.fetch_add(1);
                rig.setChunk(state.data(), static_cast<std::int32_t>(state.size()));
                counts.epoch.fetch_add(1);
                counts.chunkRestores.fetch_add(1);
                // Restores take the guard; leave the host thread at least twice that long to play.
                const auto took = std::chrono::steady_clock::now() - begin;
                nextRestore = std::chrono::steady_clock::now() + 2 * took + std::chrono::milliseconds(20);
            }
            std::this_thread::yield();
        }
    });

    const auto duration = std::chrono::seconds(context.quick() ? 3 : 10);
    const auto start = std::chrono::steady_clock::now();
    RunStats run;
    std::int64_t judged = 0, lost = 0, guarded = 0;
    std::uint64_t playedAt = std::numeric_limits<std::uint64_t>::max();
    while (std::chrono::steady_clock::now() - start < duration) {
        const std::uint64_t before = counts.epoch.load();
        if (note >= 0 && before % 2 == 0 && before != playedAt) {
            rig.noteOn(note, 100);
            playedAt = before;
        }
        const BlockStats block = rig.render(kFrames);
        const std::uint64_t after = counts.epoch.load();
        run.add(block);
        if (before != after || before % 2 == 1) {
            ++guarded;
        } else if (playedAt == before) {
            ++judged;
            lost += block.silent ? 1 : 0;
        }
    }
    stop.store(true);
    worker.join();

    if (!run.sane(why)) {
        report.fail("threads.render-while-changing", why);
        return;
    }
    report.pass(
        "threads.render-while-changing",
        std::to_string(run.blocks) + " blocks against " + std::to_string(counts.parameterCalls.load()) +
            " setParameter calls, " + std::to_string(counts.chunkReads.load()) + " getChunk and " +
            std::to_string(counts.chunkRestores.load()) + " setChunk calls (samples swapped) from a " +
            "second thread; peak " + formatDecibels(run.peak));
    if (note < 0) {
        report.skip("threads.lost-blocks", context.hasSound()
                                               ? "no note sounds in every block when played alone"
                                               : "no note makes a sound");
        return;
    }
    report.begin("threads.lost-blocks");
    const std::string counted = std::to_string(judged) + " blocks judged, " + std::to_string(lost) +
                                " lost, " + std::to_string(guarded) + " overlapped a restore (guarded)";
    if (judged < run.blocks / 10 || judged < 50) {
        report.fail("threads.lost-blocks", "too few blocks could be judged: " + counted);
        return;
    }
    report.verdict("threads.lost-blocks", lost == 0, "note " + std::to_string(note) + ": " + counted);
}

} // namespace kuvaro::host
