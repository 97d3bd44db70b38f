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
#include "content/ConvertedAudioBudget.h"
#include "content/ErrorMessage.h"
#include "content/FileDialog.h"
#include "content/PreparedSamples.h"
#include "content/SampleCache.h"
#include "record/AudioGuard.h"
#include "record/LoadedSampleTable.h"
#include "record/Program.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    // writes); without content nothing is converted, and tempos stay as they are. However much conversion the
    // bytes ask for, the restore does only restoreWork() of it (the shown slot's sample first, then the slots
    // in order) when the owner has a thread for the rest (ContentHooks::convertLater): each slot left for
    // later is silent until convertAwaiting brings its audio in.
    void restoreProgram(const void* data, std::size_t size);

    // Conversions left for later (CT). convertAwaiting runs on the owner's thread: it converts what restoring
    // left, several side by side (ConversionPool), each outside the guard and the library's lock, and swaps
    // each sample into its entry under the guard as soon as it is ready; it returns when nothing is left, or
    // soon after stopConversions, which ends the conversions in hand and lets none start again.
    void convertAwaiting();
    void stopConversions();
    // Any thread: loaded samples still waiting for their conversion; and a count raised whenever one came in.
    int awaitingCount() const { return awaitingCount_.load(std::memory_order_acquire); }
    std::uint32_t audioRevision() const { return audioRevision_.load(std::memory_order_acquire); }
    // CT. The slot the editor shows (-1 none), whose sample a restore converts first.
    void setShownSlot(int slot) { shownSlot_.store(slot, std::memory_order_relaxed); }
    // RT (never allocates, locks or waits): a note asked for the slot. Of the conversions left for later, the
    // worker starts those of the slots notes asked for next, after the shown slot's.
    void noteWanted(int slot) {
        if (validSlot(slot)) {
            wantedSlots_.fetch_or(std::uint64_t{1} << slot, std::memory_order_relaxed);
        }
    }
    // CT, while nothing converts: how much conversion work (ConversionEstimate::work) one restore does
    // itself. The default is a few seconds of one processor's work (bench/core/BM_BoundedRestore), more than
    // a song made of the demo library asks for.
    static constexpr std::uint64_t kDefaultRestoreWork = std::uint64_t{24} << 20;
    void setRestoreWork(std::uint64_t work) { restoreWork_ = work; }
    std::uint64_t restoreWork() const { return restoreWork_; }
    // The budget of converted audio every conversion is held to (CT to set, while nothing converts).
    ConvertedAudioBudget& convertedAudio() { return convertedAudio_; }
    const ConvertedAudioBudget& convertedAudio() const { return convertedAudio_; }

    // Loaded samples (CT; the guard is held while entries, audio and voices change).
    LoadedSample* acquireSample(const SlotSelection& selection);
    void releaseSample(const SlotSelection& selection);
    const LoadedSampleTable& samples() const;

    // Content location and settings (CT).
    bool locateContent();
    // One attempt at reading the content file from ContentPath, without the error box or the dialog, for a
    // thread that must not wait for the user. True when the content is read (now or before).
    bool tryContentPath();
    // Construction: "ContentPath" from the settings store. Where the store holds more than one value (the
    // user's and the machine's), the next is kept for when the first folder lacks the file; with no value
    // at all, the folder of the plug-in's own library.
    void readContentPath();
    void writeContentPath();    // destruction: written back when the content was loaded and not cancelled
    bool contentLoaded() const; // any thread
    bool locateCancelled() const;
    const char* contentPath() const;

    // For the editor (any thread): names and counts once the content is read (an empty catalogue before, so
    // that no thread reads one being filled), and the browse position (the category and sub-category last
    // chosen with selectSubCategory).
    const Catalogue& catalogue() const;
    int browseCategory() const { return browseCategory_.load(std::memory_order_relaxed); }
    int browseSubCategory() const { return browseSubCategory_.load(std::memory_order_relaxed); }

    // For the editor (CT): a slot's selection, read whole while no operation changes it; and read(selection,
    // sample) with the slot's selection and its loaded sample (null when none), called under the library's
    // lock, so that no restore or slot operation on another thread frees or swaps the audio while read looks
    // at it. read must not call the library's operations that load or release samples.
    SlotSelection slotSelection(int slot) const;
    template <typename Read> void readSlot(int slot, Read&& read) const {
        const auto hold = exclusive();
        readHeldSlot(slot, read);
    }
    // readSlot, or nothing and false when another thread holds the library (a restore converting): for what
    // an idle cycle may as well show next time.
    template <typename Read> bool readSlotIfFree(int slot, Read&& read) const {
        const std::unique_lock<std::recursive_mutex> hold(operations_, std::try_to_lock);
        if (hold.owns_lock()) {
            readHeldSlot(slot, read);
        }
        return hold.owns_lock();
    }

private:
    template <typename Read> void readHeldSlot(int slot, Read& read) const {
        const SlotSelection none = emptySelection();
        const SlotSelection& selection = validSlot(slot) ? program_.selections[slot] : none;
        read(selection,
             validSlot(slot) && selection.category != -1 ? table_.findLoadedSample(selection) : nullptr);
    }
    // The one way slot operations load samples: plans what releasing `released` and then acquiring
    // `acquired` will load, reads and converts that with the wait cursor shown and without the guard, then
    // runs `change` (which makes the releases and acquisitions, acquiring through acquirePrepared) under the
    // guard, and frees whatever was prepared and not taken once the guard is left. Never nested: `change`
    // calls no operation that prepares.
    // Beyond `work` (ConversionEstimate::work), conversions are left for convertAwaiting.
    template <typename Change>
    void prepareThenChange(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired,
                           Change&& change, std::uint64_t work = UINT64_MAX) {
        prepareSamples(released, acquired, work);
        {
            AudioGuardScope scope(guard_);
            change();
        }
        prepared_.clear();
        settleConversions();
    }
    void prepareSamples(std::span<const SlotSelection> released, std::span<const SlotSelection> acquired,
                        std::uint64_t work);
    // Under the library's lock, after a change: ends the conversions in hand that no entry waits for any
    // more, and names the slots whose conversion the budget had no room for.
    void settleConversions();
    // Under the lock: entry i waits for its conversion, or not.
    void setAwaiting(std::size_t i, bool awaiting);
    // Under the lock: frees entry i's audio and gives its converted bytes back to the budget.
    void freeEntryAudio(std::size_t i);
    // Under the lock: the in-hand conversion of audio the selection gives, or null.
    struct Conversion;
    Conversion* conversionFor(const SlotSelection& selection);
    // The conversions one round of convertAwaiting does; each of the pool's runs starts the one that matters
    // most by then (nextAwaited, under the lock).
    struct AwaitedJob;
    static void convertAwaited(void* context, std::size_t run);
    std::size_t nextAwaited(AwaitedJob& job);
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

    // A conversion convertAwaiting has in hand (outside the lock), for the audio `key` gives.
    struct Conversion {
        bool used = false;
        SlotSelection key{};
        std::atomic<bool> cancelled{false};
    };

    mutable std::recursive_mutex operations_;
    Program& program_;
    AudioGuard& guard_;
    ContentHooks hooks_;
    PreparedSamples prepared_;
    ConvertedAudioBudget convertedAudio_;
    std::uint64_t restoreWork_ = kDefaultRestoreWork;
    // Per table entry, under the lock: the converted bytes it holds, and whether it waits for a conversion.
    std::uint64_t heldConverted_[kLoadedSampleCount]{};
    bool awaiting_[kLoadedSampleCount]{};
    bool overBudget_[kLoadedSampleCount]{}; // not yet in the trace
    std::atomic<int> awaitingCount_{0};
    Conversion conversions_[kLoadedSampleCount];
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint32_t> audioRevision_{0};
    std::atomic<int> shownSlot_{-1};
    std::atomic<std::uint64_t> wantedSlots_{0}; // bit s: a note asked for slot s since the last restore
    ErrorBox errorBox_;
    Catalogue catalogue_;
    LoadedSampleTable table_;
    SampleCache sampleCache_;
    FileDialog locateDialog_;
    std::atomic<int> browseCategory_{0};
    std::atomic<int> browseSubCategory_{0};
    char contentPath_[kFolderTextSize] = {};
    char fallbackPath_[kFolderTextSize] = {}; // the machine's folder, behind a user's that may be stale
    std::atomic<bool> contentLoaded_{false};
    bool locateCancelled_ = false;
    // The folder came from KUVARO_CONTENT_PATH: it is not the user's setting and is not written back.
    bool pathFromEnvironment_ = false;
};

} // namespace kuvaro
