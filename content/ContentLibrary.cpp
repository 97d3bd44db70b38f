// SPDX-License-Identifier: GPL-2.0-or-later
// Slot selections and the two banks.
#include "content/ContentLibrary.h"

#include "content/NameOrder.h"
#include "content/SampleAudio.h"
#include "record/SlotParameters.h"
#include "record/Trace.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace kuvaro {

ContentLibrary::ContentLibrary(Program& program, AudioGuard& guard, ContentHooks hooks)
    : program_(program), guard_(guard), hooks_(hooks) {}

ContentLibrary::~ContentLibrary() {
    // The owner releases every slot first; what a slot still held is freed here, when nothing renders.
    for (LoadedSample& entry : table_.entries) {
        freeSampleAudio(entry);
    }
}

namespace {
// What the catalogue shows before the content is read.
const Catalogue emptyCatalogue;
} // namespace

const Catalogue& ContentLibrary::catalogue() const {
    // Read under the lock before contentLoaded_ is set, and never written after.
    return contentLoaded_.load(std::memory_order_acquire) ? catalogue_ : emptyCatalogue;
}

SlotSelection ContentLibrary::slotSelection(int slot) const {
    const auto hold = exclusive();
    return validSlot(slot) ? program_.selections[slot] : emptySelection();
}

void ContentLibrary::setHost(InstrumentHost* host) {
    locateDialog_.setHost(host);
}

void ContentLibrary::setErrorBox(ErrorBox box) {
    errorBox_ = box;
}

void ContentLibrary::setSampleCacheFolder(std::filesystem::path folder, std::uint64_t sizeLimit) {
    sampleCache_.setFolder(std::move(folder), sizeLimit);
}

void ContentLibrary::stopHeldSlotVoices(int slot) {
    if (hooks_.stopHeldSlotVoices) {
        hooks_.stopHeldSlotVoices(hooks_.owner, slot);
    }
}

void ContentLibrary::stopSampleVoices(const LoadedSample& sample) {
    if (hooks_.stopSampleVoices) {
        hooks_.stopSampleVoices(hooks_.owner, sample);
    }
}

void ContentLibrary::setEditorCursor(int kind) {
    if (hooks_.setEditorCursor) {
        hooks_.setEditorCursor(hooks_.owner, kind);
    }
}

std::unique_lock<std::recursive_mutex> ContentLibrary::exclusive() const {
    return std::unique_lock<std::recursive_mutex>(operations_);
}

bool ContentLibrary::validAssignment(int slot, int category, int subCategory, int sample) {
    return validSlot(slot) && category >= -1 && category < kMaxCategories && subCategory >= -1 &&
           subCategory < kMaxSubCategories && sample >= -1 && sample < kMaxSamples;
}

SlotSelection ContentLibrary::assignedSelection(const SlotSelection& current, int category, int subCategory,
                                                int sample) const {
    SlotSelection selection = current;
    selection.category = static_cast<std::int8_t>(category);
    selection.subCategory = static_cast<std::int8_t>(subCategory);
    selection.sample = static_cast<std::int8_t>(sample);
    const SampleRecord* record = category == -1 ? nullptr : catalogue_.sample(category, subCategory, sample);
    // A triple that names nothing has no tempo of its own; it gets the empty slot's.
    selection.tempo = record ? record->tempo : 120.0f;
    selection.transpose = 0;
    selection.fineTune = 0;
    selection.stretchMode = 1;
    selection.inversePitch = 0;
    return selection;
}

void ContentLibrary::setSlotSample(int slot, int category, int subCategory, int sample) {
    if (!validAssignment(slot, category, subCategory, sample)) {
        showError(errorBox_, "error", "index: %d, Category: %d, SubCategory: %d, Sample: %d", slot, category,
                  subCategory, sample);
        return;
    }
    const auto hold = exclusive();
    // The emptying form is called without the guard; entering it again when the caller holds it is free.
    AudioGuardScope scope(guard_);
    stopHeldSlotVoices(slot);
    SlotSelection& selection = program_.selections[slot];
    selection = assignedSelection(selection, category, subCategory, sample);
    writeSlotDefaults(program_, slot);
}

void ContentLibrary::copySlot(int from, int to) {
    if (!validSlot(from) || !validSlot(to)) {
        traceMessage("ContentLibrary::copySlot(%d, %d) ignored: no such slot\n", from, to);
        return;
    }
    const auto hold = exclusive();
    AudioGuardScope scope(guard_);
    if (const LoadedSample* sample = table_.findLoadedSample(program_.selections[to])) {
        stopSampleVoices(*sample);
    }
    program_.selections[to] = program_.selections[from];
    for (int p = 0; p < kParamsPerSlot; ++p) {
        program_.setParam(to, static_cast<SlotParam>(p), program_.param(from, static_cast<SlotParam>(p)));
    }
}

void ContentLibrary::placeSample(int slot, int category, int subCategory, int sample) {
    if (!validSlot(slot)) {
        setSlotSample(slot, category, subCategory, sample); // shows the error box
        return;
    }
    const auto hold = exclusive();
    const SlotSelection previous = program_.selections[slot];
    const SlotSelection placed = assignedSelection(previous, category, subCategory, sample);
    const bool valid = validAssignment(slot, category, subCategory, sample);
    prepareThenChange({&previous, 1}, {&placed, valid ? 1u : 0u}, [&] {
        setSlotSample(slot, -1, -1, -1);
        releaseSample(previous);
        setSlotSample(slot, category, subCategory, sample);
        acquirePrepared(program_.selections[slot]);
    });
}

void ContentLibrary::placeSlotCopy(int slot, int from) {
    if (!validSlot(slot) || !validSlot(from)) {
        traceMessage("ContentLibrary::placeSlotCopy(%d, %d) ignored: no such slot\n", slot, from);
        return;
    }
    const auto hold = exclusive();
    const SlotSelection previous = program_.selections[slot];
    // Emptied first, a slot copied onto itself copies the empty selection.
    const SlotSelection copied =
        from == slot ? assignedSelection(previous, -1, -1, -1) : program_.selections[from];
    prepareThenChange({&previous, 1}, {&copied, 1}, [&] {
        setSlotSample(slot, -1, -1, -1);
        releaseSample(previous);
        copySlot(from, slot);
        acquirePrepared(program_.selections[slot]);
    });
}

void ContentLibrary::selectSubCategory(int category, int subCategory) {
    const auto hold = exclusive();
    const SubCategoryRecord* record =
        catalogue_.category(category) ? catalogue_.subCategory(category, subCategory) : nullptr;
    SlotSelection assigned[kBankSize];
    std::size_t assignedCount = 0;
    for (int i = 0; record && i < record->sampleCount && i < kBankSize; ++i) {
        assigned[assignedCount++] =
            assignedSelection(program_.selections[kBrowseBankFirst + i], category, subCategory, i);
    }
    prepareThenChange({program_.selections + kBrowseBankFirst, kBankSize}, {assigned, assignedCount}, [&] {
        for (int slot = kBrowseBankFirst; slot < kBrowseBankFirst + kBankSize; ++slot) {
            releaseSample(program_.selections[slot]);
            setSlotSample(slot, -1, -1, -1);
        }
        if (!catalogue_.category(category)) {
            return;
        }
        browseCategory_.store(category, std::memory_order_relaxed);
        browseSubCategory_.store(subCategory, std::memory_order_relaxed);
        if (!record) {
            return;
        }
        for (int i = 0; i < record->sampleCount; ++i) {
            setSlotSample(kBrowseBankFirst + i, category, subCategory, i);
            acquirePrepared(program_.selections[kBrowseBankFirst + i]);
        }
    });
}

void ContentLibrary::selectFirstCategory() {
    const auto hold = exclusive();
    int first = -1;
    for (int c = 0; c < kMaxCategories; ++c) {
        const CategoryRecord* record = catalogue_.category(c);
        if (record && (first < 0 || nameBefore(record->name, catalogue_.category(first)->name))) {
            first = c;
        }
    }
    selectSubCategory(first < 0 ? 0 : first, 0);
}

void ContentLibrary::clearUserBank() {
    const auto hold = exclusive();
    AudioGuardScope scope(guard_);
    for (int slot = kUserBankFirst; slot < kUserBankFirst + kBankSize; ++slot) {
        releaseSample(program_.selections[slot]);
        setSlotSample(slot, -1, -1, -1);
    }
}

void ContentLibrary::releaseSlotSamples() {
    const auto hold = exclusive();
    for (const SlotSelection& selection : program_.selections) {
        if (selection.category != -1) {
            releaseSample(selection);
        }
    }
}

void ContentLibrary::acquireSlotSamples() {
    // The samples that need loading are read in one go and converted side by side: each conversion has an
    // engine state of its own, so the result is that of acquiring slot by slot.
    const auto hold = exclusive();
    prepareThenChange({}, program_.selections, [&] {
        for (const SlotSelection& selection : program_.selections) {
            acquirePrepared(selection);
        }
    });
}

void ContentLibrary::retuneSlot(int slot, float tempo, int transpose, int fineTune, int stretchMode,
                                bool inversePitch) {
    retuneSlots(std::span(&slot, 1), tempo, transpose, fineTune, stretchMode, inversePitch);
}

void ContentLibrary::retuneSlots(std::span<const int> slots, float tempo, int transpose, int fineTune,
                                 int stretchMode, bool inversePitch) {
    const auto hold = exclusive();
    std::vector<int> valid;
    std::vector<SlotSelection> previous;
    std::vector<SlotSelection> retuned;
    for (const int slot : slots) {
        if (!validSlot(slot)) {
            continue;
        }
        SlotSelection selection = program_.selections[slot];
        previous.push_back(selection);
        selection.tempo = tempo;
        selection.transpose = transpose;
        selection.fineTune = fineTune;
        selection.stretchMode = stretchMode;
        selection.inversePitch = inversePitch ? 1 : 0;
        valid.push_back(slot);
        retuned.push_back(selection);
    }
    changeSelections(valid, previous, retuned);
}

void ContentLibrary::changeSelections(std::span<const int> slots, std::span<const SlotSelection> previous,
                                      std::span<const SlotSelection> changed) {
    // Every slot's new sample is converted before the guard is taken; under it they are swapped in, slot by
    // slot in the order given.
    prepareThenChange(previous, changed, [&] {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            SlotSelection& selection = program_.selections[slots[i]];
            releaseSample(selection);
            selection = changed[i];
            acquirePrepared(selection);
        }
    });
}

int ContentLibrary::followTempo(float tempo) {
    const auto hold = exclusive();
    // Without content nothing converts: the slots keep the tempos they name.
    if (!contentLoaded()) {
        return 0;
    }
    std::vector<int> slots;
    std::vector<SlotSelection> previous;
    std::vector<SlotSelection> followed;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotSelection& selection = program_.selections[slot];
        if (!selection.isLoadable() || selection.tempo == tempo) {
            continue;
        }
        slots.push_back(slot);
        previous.push_back(selection);
        followed.push_back(selection);
        followed.back().tempo = tempo;
    }
    if (slots.empty()) {
        return 0;
    }
    changeSelections(slots, previous, followed);
    return static_cast<int>(slots.size());
}

void ContentLibrary::restoreProgram(const void* data, std::size_t size) {
    const auto hold = exclusive();
    locateContent();
    // The selections the bytes leave the program with, worked out on a copy so that what they need can be
    // prepared before the guard is taken.
    Program restored{};
    std::memcpy(restored.selections, program_.selections, sizeof restored.selections);
    if (data) {
        copyProgramBytes(restored, data, size);
    }
    boundRestoredTempos(restored);
    wantedSlots_.store(0, std::memory_order_relaxed);
    // What the editor shows is prepared first, then the slots in order; with a thread for the rest, only
    // restoreWork_ of the conversions is done here.
    SlotSelection planned[kSlotCount];
    const int shown = shownSlot_.load(std::memory_order_relaxed);
    std::size_t count = 0;
    if (validSlot(shown)) {
        planned[count++] = restored.selections[shown];
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot != shown) {
            planned[count++] = restored.selections[slot];
        }
    }
    const bool later = hooks_.convertLater && hooks_.convertLater(hooks_.owner);
    prepareThenChange(
        program_.selections, planned,
        [&] {
            releaseSlotSamples();
            if (data) {
                copyProgramBytes(program_, data, size);
            }
            // The bytes' selections with their tempos bounded, as worked out above.
            std::memcpy(program_.selections, restored.selections, sizeof program_.selections);
            for (const SlotSelection& selection : program_.selections) {
                acquirePrepared(selection);
            }
        },
        later ? restoreWork_ : UINT64_MAX);
}

// A chunk is 4 KB from anywhere: a tempo far from the recording's would have the stretch engine work for
// minutes. The recording's own tempo needs no conversion and is what assigning the sample writes, whatever
// it is; without content nothing converts, and the stored tempos are left for a later session.
void ContentLibrary::boundRestoredTempos(Program& program) const {
    for (SlotSelection& selection : program.selections) {
        const SampleRecord* record =
            selection.isLoadable()
                ? catalogue_.sample(selection.category, selection.subCategory, selection.sample)
                : nullptr;
        if (record && selection.tempo != record->tempo) {
            const float bounded = boundedSlotTempo(selection.tempo);
            if (bounded != selection.tempo) {
                traceMessage("ContentLibrary::restoreProgram: tempo %g bounded to %g\n",
                             static_cast<double>(selection.tempo), static_cast<double>(bounded));
                selection.tempo = bounded;
            }
        }
    }
}

} // namespace kuvaro
