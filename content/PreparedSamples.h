// SPDX-License-Identifier: GPL-2.0-or-later
// Samples read and converted for a slot operation before it takes the guard. The operation plans the
// selections it is about to load; they are read and converted while blocks go on rendering, and under the
// guard each entry that loads takes what was prepared for its key instead of reading and converting there.
// CT, on the thread of the slot operation; the audio thread never sees a prepared sample until it is taken.
#pragma once

#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/ConversionCache.h"
#include "content/ConvertedAudioBudget.h"
#include "record/LoadedSampleTable.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// How far a preparation goes: the budget its converted audio is held to (none: no limit), and how much
// conversion work (ConversionEstimate::work) it does; the planned conversions beyond that, in plan order, are
// deferred: not read or converted here, for a later conversion to do.
struct PreparationLimits {
    ConvertedAudioBudget* budget = nullptr;
    std::uint64_t work = UINT64_MAX;
};

class PreparedSamples {
public:
    PreparedSamples() = default;
    ~PreparedSamples() { clear(); }
    PreparedSamples(const PreparedSamples&) = delete;
    PreparedSamples& operator=(const PreparedSamples&) = delete;

    // Adds the selection to the plan, once; beyond one table's worth of selections nothing more is planned.
    void plan(const SlotSelection& selection);
    bool planned(const SlotSelection& selection) const;
    std::size_t count() const { return count_; }

    // Reads each planned selection's audio from the file, as the catalogue describes the sample it names, and
    // converts it to the selection's tempo and pitch, several side by side (ConversionPool), asking the cache
    // first; within the limits.
    void prepare(ContentFile& file, const Catalogue& catalogue, const ConversionCache& cache = {},
                 const PreparationLimits& limits = {});

    // What take gave an entry.
    struct Taken {
        bool planned = false;             // something was planned for the key
        bool deferred = false;            // its conversion was left for later: the entry has no audio yet
        std::uint64_t convertedBytes = 0; // converted audio now held by the entry, reserved from the budget
        bool overBudget = false;          // the budget had no room: the entry holds the recording's audio
    };
    // OFF, for an entry no voice plays: gives the entry the header and audio prepared for its key. An entry
    // whose key was not prepared (no content, a key that names no sample, a file that would not open) keeps
    // its header and gets no audio.
    Taken take(LoadedSample& entry);

    // Frees what was prepared and not taken (giving its converted bytes back to the budget), and forgets the
    // plan.
    void clear();

private:
    // The plan's place of the selection, or count_ when it is not planned.
    std::size_t indexOf(const SlotSelection& selection) const;

    LoadedSample staged_[kLoadedSampleCount]{};
    bool described_[kLoadedSampleCount]{}; // the key named a sample of the catalogue
    bool deferred_[kLoadedSampleCount]{};
    std::uint64_t convertedBytes_[kLoadedSampleCount]{};
    bool overBudget_[kLoadedSampleCount]{};
    ConvertedAudioBudget* budget_ = nullptr;
    std::size_t count_ = 0;
};

} // namespace kuvaro
