// SPDX-License-Identifier: GPL-2.0-or-later
// Slot selections and the two banks.
#include "content/ContentLibrary.h"

#include "content/NameOrder.h"
#include "content/SampleAudio.h"
#include "core/record/SlotParameters.h"
#include "core/record/Trace.h"

#include <algorithm>
#include <cstring>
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

void ContentLibrary::setOwner(AudioEffectX* owner) {
    locateDialog_.setOwner(owner);
}

void ContentLibrary::setErrorBox(ErrorBox box) {
    errorBox_ = box;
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
    // The emptying form is called without the guard; entering it again when the caller holds it is free.
    AudioGuardScope scope(guard_);
    stopHeldSlotVoices(slot);
    program_.selections[slot] = assignedSelection(program_.selections[slot], category, subCategory, sample);
    writeSlotDefaults(program_, slot);
}

void ContentLibrary::copySlot(int from, int to) {
    if (!validSlot(from) || !validSlot(to)) {
        traceMessage("ContentLibrary::copySlot(%d, %d) ignored: no such slot\n", from, to);
        return;
    }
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
    if (!validAssignment(slot, category, subCategory, sample)) {
        setSlotSample(slot, category, subCategory, sample); // shows the error box
        return;
    }
    const SlotSelection previous = program_.selections[slot];
    const SlotSelection next = assignedSelection(previous, category, subCategory, sample);
    prepareThenChange(std::span(&previous, 1), std::span(&next, 1), [&] {
        setSlotSample(slot, -1, -1, -1);
        releaseSample(previous);
        setSlotSample(slot, category, subCategory, sample);
        acquireUnderGuard(program_.selections[slot]);
    });
}

void ContentLibrary::placeSlotCopy(int slot, int from) {
    if (!validSlot(slot) || !validSlot(from)) {
        traceMessage("ContentLibrary::placeSlotCopy(%d, %d) ignored: no such slot\n", slot, from);
        return;
    }
    const SlotSelection previous = program_.selections[slot];
    const SlotSelection next = program_.selections[from];
    prepareThenChange(std::span(&previous, 1), std::span(&next, 1), [&] {
        setSlotSample(slot, -1, -1, -1);
        releaseSample(previous);
        copySlot(from, slot);
        acquireUnderGuard(program_.selections[slot]);
    });
}

void ContentLibrary::selectSubCategory(int category, int subCategory) {
    const SlotSelection* bank = program_.selections + kBrowseBankFirst;
    const SubCategoryRecord* record =
        catalogue_.category(category) ? catalogue_.subCategory(category, subCategory) : nullptr;
    const int count = record ? std::clamp(record->sampleCount, 0, kBankSize) : 0;
    std::vector<SlotSelection> assigned;
    for (int i = 0; i < count; ++i) {
        assigned.push_back(assignedSelection(bank[i], category, subCategory, i));
    }
    prepareThenChange(std::span(bank, kBankSize), assigned, [&] {
        for (int slot = kBrowseBankFirst; slot < kBrowseBankFirst + kBankSize; ++slot) {
            releaseSample(program_.selections[slot]);
            setSlotSample(slot, -1, -1, -1);
        }
        if (!catalogue_.category(category)) {
            return;
        }
        browseCategory_ = category;
        browseSubCategory_ = subCategory;
        for (int i = 0; i < count; ++i) {
            setSlotSample(kBrowseBankFirst + i, category, subCategory, i);
            acquireUnderGuard(program_.selections[kBrowseBankFirst + i]);
        }
    });
}

void ContentLibrary::selectFirstCategory() {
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
    AudioGuardScope scope(guard_);
    for (int slot = kUserBankFirst; slot < kUserBankFirst + kBankSize; ++slot) {
        releaseSample(program_.selections[slot]);
        setSlotSample(slot, -1, -1, -1);
    }
}

void ContentLibrary::releaseSlotSamples() {
    for (const SlotSelection& selection : program_.selections) {
        if (selection.category != -1) {
            releaseSample(selection);
        }
    }
}

void ContentLibrary::acquireSlotSamples() {
    // As acquireSample slot by slot: what needs loading is prepared in one go, converted side by side (each
    // conversion has an engine state of its own, so the result is the same), before the guard is taken.
    prepareThenChange({}, program_.selections, [&] {
        for (const SlotSelection& selection : program_.selections) {
            if (selection.isLoadable() && !acquireUnderGuard(selection)) {
                traceMessage("ContentLibrary::acquireSlotSamples: every loaded sample is in use\n");
            }
        }
    });
}

void ContentLibrary::retuneSlot(int slot, float tempo, int transpose, int fineTune, int stretchMode,
                                bool inversePitch) {
    retuneSlots(std::span(&slot, 1), tempo, transpose, fineTune, stretchMode, inversePitch);
}

void ContentLibrary::retuneSlots(std::span<const int> slots, float tempo, int transpose, int fineTune,
                                 int stretchMode, bool inversePitch) {
    std::vector<SlotSelection> released;
    std::vector<SlotSelection> acquired;
    for (int slot : slots) {
        if (!validSlot(slot)) {
            continue;
        }
        SlotSelection selection = program_.selections[slot];
        released.push_back(selection);
        selection.tempo = tempo;
        selection.transpose = transpose;
        selection.fineTune = fineTune;
        selection.stretchMode = stretchMode;
        selection.inversePitch = inversePitch ? 1 : 0;
        acquired.push_back(selection);
    }
    prepareThenChange(released, acquired, [&] {
        std::size_t next = 0;
        for (int slot : slots) {
            if (!validSlot(slot)) {
                continue;
            }
            releaseSample(program_.selections[slot]);
            program_.selections[slot] = acquired[next++];
            acquireUnderGuard(program_.selections[slot]);
        }
    });
}

} // namespace kuvaro
