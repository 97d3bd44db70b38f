// SPDX-License-Identifier: GPL-2.0-or-later
// The content side of the plug-in: the catalogue read from the content file, the loaded-sample table, the
// slots' sample selections and the two banks, and where the content file is.
// Thread tags: CT host/editor thread only (never two at once); OFF parts take the guard themselves.
#pragma once

#include "content/ContentHooks.h"
#include "content/LoadedSampleTable.h"
#include "core/AudioGuard.h"
#include "core/Program.h"

namespace kuvaro {

class ContentLibrary {
public:
    ContentLibrary(Program& program, AudioGuard& guard, ContentHooks hooks);
    ~ContentLibrary();

    // Slot selection.
    void setSlotSample(int slot, int category, int subCategory, int sample);
    void copySlot(int from, int to);
    void placeSample(int slot, int category, int subCategory, int sample);
    void placeSlotCopy(int slot, int from);
    void selectSubCategory(int category, int subCategory);
    void selectFirstCategory();
    void clearUserBank();
    void releaseSlotSamples(); // every slot whose category byte is not 0xFF
    void acquireSlotSamples(); // every loadable slot, in order

    // Loaded samples.
    LoadedSample* acquireSample(const SlotSelection& selection);
    void releaseSample(const SlotSelection& selection);
    const LoadedSampleTable& samples() const;

    // Content location and settings.
    bool locateContent();
    void readContentPath();  // construction: "ContentPath" from the settings store
    void writeContentPath(); // destruction: written back when the content was loaded and not cancelled
    bool contentLoaded() const;
    bool locateCancelled() const;
    const char* contentPath() const;
};

} // namespace kuvaro
