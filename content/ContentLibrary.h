// SPDX-License-Identifier: GPL-2.0-or-later
// The content side of the plug-in: the catalogue read from the content file, the loaded-sample table, the
// slots' sample selections and the two banks, and where the content file is.
// Thread tags: CT host/editor thread only (never two at once); OFF parts take the guard themselves.
// Every operation that loads samples reads and converts them first, while blocks go on rendering, and holds
// the guard only to change selections, entries and voices and to swap the prepared audio in.
#pragma once

#include "content/Catalogue.h"
#include "content/ContentHooks.h"
#include "content/ErrorMessage.h"
#include "content/FileDialog.h"
#include "content/LoadedSampleTable.h"
#include "content/PreparedSamples.h"
#include "core/record/AudioGuard.h"
#include "core/record/Program.h"

#include <span>

class AudioEffectX;

namespace kuvaro {

// Where the content folder is remembered between runs.
inline constexpr const char* kSettingsKeyPath = "Software\\Drumbel\\KUVARO Demo\\";
inline constexpr const char* kContentPathValue = "ContentPath";
// When set, this folder takes the place of the remembered one (for scripted and headless use).
inline constexpr const char* kContentPathVariable = "KUVARO_CONTENT_PATH";

class ContentLibrary {
public:
    ContentLibrary(Program& program, AudioGuard& guard, ContentHooks hooks);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // CT. The plug-in object, through which the locate dialog reaches the host's file selector; null (the
    // default) uses the platform's dialog.
    void setOwner(AudioEffectX* owner);
    // CT. Where the two error messages go; the platform's error box by default.
    void setErrorBox(ErrorBox box);

    // Slot selection (CT; each holds the guard around its changes).
    // Out-of-range numbers (beyond 0..47, 0..24, 0..63, 0..23; -1 for the three indices is in range) show the
    // error box and change nothing.
    void setSlotSample(int slot, int category, int subCategory, int sample);
    void copySlot(int from, int to);
    void placeSample(int slot, int category, int subCategory, int sample);
    void placeSlotCopy(int slot, int from);
    void selectSubCategory(int category, int subCategory);
    void selectFirstCategory();
    void clearUserBank();
    void releaseSlotSamples(); // every slot whose category byte is not 0xFF
    void acquireSlotSamples(); // every loadable slot, in order
    // The editor's tempo and pitch change: releases the slot's sample, writes the settings into its selection
    // and acquires the sample prepared for them.
    void retuneSlot(int slot, float tempo, int transpose, int fineTune, int stretchMode, bool inversePitch);
    // retuneSlot for several slots at once, in ascending order of the list.
    void retuneSlots(std::span<const int> slots, float tempo, int transpose, int fineTune, int stretchMode,
                     bool inversePitch);

    // Loaded samples (CT; the guard is held while entries, audio and voices change).
    LoadedSample* acquireSample(const SlotSelection& selection);
    void releaseSample(const SlotSelection& selection);
    const LoadedSampleTable& samples() const;

    // Content location and settings (CT).
    bool locateContent();
    void readContentPath();  // construction: "ContentPath" from the settings store
    void writeContentPath(); // destruction: written back when the content was loaded and not cancelled
    bool contentLoaded() const;
    bool locateCancelled() const;
    const char* contentPath() const;

    // For the editor (any thread once the content is read): names and counts, and the browse position (the
    // category and sub-category last chosen with selectSubCategory).
    const Catalogue& catalogue() const { return catalogue_; }
    int browseCategory() const { return browseCategory_; }
    int browseSubCategory() const { return browseSubCategory_; }

private:
    // The one way operations load samples: prepares what releasing `released` and then acquiring `acquired`
    // will load (prepareSamples), runs `change` under the guard (its acquisitions take the prepared audio),
    // and frees whatever was prepared and not taken. An operation inside another prepares nothing itself.
    template <typename Change>
    void prepareThenChange(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired,
                           Change&& change) {
        const bool outermost = !preparing_;
        if (outermost) {
            preparing_ = true;
            prepareSamples(released, acquired);
        }
        {
            AudioGuardScope scope(guard_);
            change();
        }
        if (outermost) {
            prepared_.clear();
            preparing_ = false;
        }
    }
    void prepareSamples(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired);
    // acquireSample's work, under the guard, with the prepared audio.
    LoadedSample* acquireUnderGuard(const SlotSelection& selection);
    void loadSampleData(LoadedSample& entry);
    // Gives the entries the audio prepared for their keys, and reads and converts what was not prepared.
    void loadSamples(LoadedSample* const* entries, std::size_t count);
    // Reads the entries' audio and converts it, with the wait cursor shown; no guard of its own.
    void readSamples(LoadedSample* const* entries, std::size_t count);
    // The selection setSlotSample writes over `current` (whose unused bytes stay).
    SlotSelection assignedSelection(const SlotSelection& current, int category, int subCategory,
                                    int sample) const;
    static bool validAssignment(int slot, int category, int subCategory, int sample);
    bool contentFilePath(char* path) const;
    void stopHeldSlotVoices(int slot);
    void stopSampleVoices(const LoadedSample& sample);
    void setEditorCursor(int kind);
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    Program& program_;
    AudioGuard& guard_;
    ContentHooks hooks_;
    PreparedSamples prepared_;
    bool preparing_ = false;
    ErrorBox errorBox_;
    Catalogue catalogue_;
    LoadedSampleTable table_;
    FileDialog locateDialog_;
    int browseCategory_ = 0;
    int browseSubCategory_ = 0;
    char contentPath_[kFolderTextSize] = {};
    bool contentLoaded_ = false;
    bool locateCancelled_ = false;
    // The folder came from KUVARO_CONTENT_PATH: it is not the user's setting and is not written back.
    bool pathFromEnvironment_ = false;
};

} // namespace kuvaro
