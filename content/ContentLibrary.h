// SPDX-License-Identifier: GPL-2.0-or-later
// The content side of the plug-in: the catalogue read from the content file, the loaded-sample table, the
// slots' sample selections and the two banks, and where the content file is.
//
// Thread tags: CT any thread but the audio thread. Operations called on different threads take turns (each
// holds the library's lock), so the host's threads, the editor and a worker may all use it. Every slot
// operation reads and converts the samples it is about to load first, while blocks go on rendering, and holds
// the guard only to change selections, entries and voices and to swap the prepared audio in.
#pragma once

#include "content/Catalogue.h"
#include "content/ContentHooks.h"
#include "content/ErrorMessage.h"
#include "content/FileDialog.h"
#include "content/PreparedSamples.h"
#include "content/SampleCache.h"
#include "record/AudioGuard.h"
#include "record/LoadedSampleTable.h"
#include "record/Program.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>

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

    // CT. The host, whose file selector the locate dialog uses where it offers one; null (the default) uses
    // the platform's dialog.
    void setHost(InstrumentHost* host);
    // CT. Where the two error messages go; the platform's error box by default.
    void setErrorBox(ErrorBox box);
    // CT, while nothing converts. The folder in which converted audio is kept between runs (see
    // SampleCache), with its size limit; none (the default) converts every time.
    void setSampleCacheFolder(std::filesystem::path folder,
                              std::uint64_t sizeLimit = SampleCache::kDefaultSizeLimit);
    const SampleCache& sampleCache() const { return sampleCache_; }

    // CT. Keeps the operations of other threads out while the caller runs several in a row; they nest.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> exclusive() const;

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
    // retuneSlot for several slots at once: every new sample is prepared first, and the slots change under
    // one hold of the guard, in the order of the list.
    void retuneSlots(std::span<const int> slots, float tempo, int transpose, int fineTune, int stretchMode,
                     bool inversePitch);
    // Following the host's tempo: every slot with a sample and another tempo gets `tempo`, keeping its pitch
    // and engine; the new samples are prepared before the guard is taken and swapped in under one hold.
    // Returns how many slots changed.
    int followTempo(float tempo);
    // Restoring a state: locates the content when it is not read yet, releases every slot's sample, copies
    // min(size, 4064) bytes over the program and acquires every slot's sample again. A tempo the bytes give a
    // slot is bounded to what the editor accepts, unless it is the sample's own (which assigning the sample
    // writes); without content nothing is converted, and tempos stay as they are.
    void restoreProgram(const void* data, std::size_t size);

    // Loaded samples (CT; the guard is held while entries, audio and voices change).
    LoadedSample* acquireSample(const SlotSelection& selection);
    void releaseSample(const SlotSelection& selection);
    const LoadedSampleTable& samples() const;

    // Content location and settings (CT).
    bool locateContent();
    // One attempt at reading the content file from ContentPath, without the error box or the dialog, for a
    // thread that must not wait for the user. True when the content is read (now or before).
    bool tryContentPath();
    void readContentPath();     // construction: "ContentPath" from the settings store
    void writeContentPath();    // destruction: written back when the content was loaded and not cancelled
    bool contentLoaded() const; // any thread
    bool locateCancelled() const;
    const char* contentPath() const;

    // For the editor (any thread once the content is read): names and counts, and the browse position (the
    // category and sub-category last chosen with selectSubCategory).
    const Catalogue& catalogue() const { return catalogue_; }
    int browseCategory() const { return browseCategory_.load(std::memory_order_relaxed); }
    int browseSubCategory() const { return browseSubCategory_.load(std::memory_order_relaxed); }

private:
    // The one way slot operations load samples: plans what releasing `released` and then acquiring
    // `acquired` will load, reads and converts that with the wait cursor shown and without the guard, then
    // runs `change` (which makes the releases and acquisitions, acquiring through acquirePrepared) under the
    // guard, and frees whatever was prepared and not taken once the guard is left. Never nested: `change`
    // calls no operation that prepares.
    template <typename Change>
    void prepareThenChange(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired,
                           Change&& change) {
        prepareSamples(released, acquired);
        {
            AudioGuardScope scope(guard_);
            change();
        }
        prepared_.clear();
    }
    void prepareSamples(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired);
    // Prepares the changed selections, then under one hold of the guard releases each slot's previous
    // sample and acquires its changed one.
    void changeSelections(std::span<const int> slots, std::span<const SlotSelection> previous,
                          std::span<const SlotSelection> changed);
    // Under the guard: acquireSample with the audio prepared for the selection.
    LoadedSample* acquirePrepared(const SlotSelection& selection);
    // The selection setSlotSample writes over current (whose unused bytes stay).
    SlotSelection assignedSelection(const SlotSelection& current, int category, int subCategory,
                                    int sample) const;
    static bool validAssignment(int slot, int category, int subCategory, int sample);
    void boundRestoredTempos(Program& program) const;
    bool readContentDirectory(); // under the guard, from ContentPath
    bool contentFilePath(char* path) const;
    void stopHeldSlotVoices(int slot);
    void stopSampleVoices(const LoadedSample& sample);
    void setEditorCursor(int kind);
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    mutable std::recursive_mutex operations_;
    Program& program_;
    AudioGuard& guard_;
    ContentHooks hooks_;
    PreparedSamples prepared_;
    ErrorBox errorBox_;
    Catalogue catalogue_;
    LoadedSampleTable table_;
    SampleCache sampleCache_;
    FileDialog locateDialog_;
    std::atomic<int> browseCategory_{0};
    std::atomic<int> browseSubCategory_{0};
    char contentPath_[kFolderTextSize] = {};
    std::atomic<bool> contentLoaded_{false};
    bool locateCancelled_ = false;
    // The folder came from KUVARO_CONTENT_PATH: it is not the user's setting and is not written back.
    bool pathFromEnvironment_ = false;
};

} // namespace kuvaro
