// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/PreparedSamples.h"

#include "content/ConversionPool.h"
#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"
#include "record/Trace.h"

#include <algorithm>
#include <utility>

namespace kuvaro {

// Keeps a plan as parallel arrays in which one index stands for the same selection throughout,
// with only the first count_ places valid. Selections are planned first, then prepare fills their
// places with headers and audio, take moves a place's audio into a table entry, and clear frees
// whatever is left. Converted bytes follow the audio, so each reservation is given back either
// here or by whoever took it.
void PreparedSamples::plan(const SlotSelection& selection) {
    if (count_ < kLoadedSampleCount && !planned(selection)) {
        staged_[count_] = LoadedSample{};
        staged_[count_].key = selection;
        described_[count_] = false;
        deferred_[count_] = false;
        convertedBytes_[count_] = 0;
        overBudget_[count_] = false;
        ++count_;
    }
}

bool PreparedSamples::planned(const SlotSelection& selection) const {
    return indexOf(selection) < count_;
}

std::size_t PreparedSamples::indexOf(const SlotSelection& selection) const {
    std::size_t i = 0;
    while (i < count_ && !sameAudio(staged_[i].key, selection)) {
        ++i;
    }
    return i;
}

void PreparedSamples::prepare(ContentFile& file, const Catalogue& catalogue, const ConversionCache& cache,
                              const PreparationLimits& limits) {
    budget_ = limits.budget;
    std::size_t read[kLoadedSampleCount];
    std::size_t readCount = 0;
    std::uint64_t work = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        LoadedSample& entry = staged_[i];
        const SlotSelection& key = entry.key;
        const SampleRecord* record = catalogue.sample(key.category, key.subCategory, key.sample);
        if (!record) {
            traceMessage("PreparedSamples::prepare: %d/%d/%d names no sample of the content file\n",
                         key.category, key.subCategory, key.sample);
            continue;
        }
        entry.header = *record;
        // Set before the work limit is checked, so that a deferred entry still receives its header
        // from take.
        described_[i] = true;
        const ConversionEstimate estimate = estimateConversion(*record, key);
        // Subtracting from the limit avoids an overflowing sum. With a limit of 100 and 70 spent,
        // a conversion of 40 is deferred, yet a later one of 20 is still done.
        if (estimate.converts && estimate.work > limits.work - std::min(work, limits.work)) {
            deferred_[i] = true;
            continue;
        }
        work += estimate.work;
        readSampleAudio(file, entry);
        // Skipped places leave gaps, so jobs are numbered through this list: with place 1
        // deferred, job 1 converts place 2.
        read[readCount++] = i;
    }
    struct Context {
        PreparedSamples* self;
        const std::size_t* read;
        const ConversionCache& cache;
    } context{this, read, cache};
    ConversionJobs jobs;
    jobs.context = &context;
    jobs.count = readCount;
    jobs.workingBytes = [](void* c, std::size_t j) {
        const auto& ctx = *static_cast<Context*>(c);
        const LoadedSample& entry = ctx.self->staged_[ctx.read[j]];
        return estimateConversion(entry.header, entry.key).workingBytes;
    };
    jobs.run = [](void* c, std::size_t j) {
        auto& ctx = *static_cast<Context*>(c);
        const std::size_t i = ctx.read[j];
        // Each job writes only to its own place, so jobs running side by side share no staged
        // entry; the budget is common to them.
        ctx.self->convertedBytes_[i] = adaptSample(ctx.self->staged_[i], ctx.cache,
                                                   {ctx.self->budget_, nullptr, &ctx.self->overBudget_[i]});
    };
    runConversions(jobs, limits.budget ? limits.budget->limit() : UINT64_MAX);
}

// The entry's key must be set beforehand, since it selects the place. Audio the entry already had
// is freed, but only if its key was planned.
PreparedSamples::Taken PreparedSamples::take(LoadedSample& entry) {
    const std::size_t i = indexOf(entry.key);
    if (i == count_) {
        return {};
    }
    freeSampleAudio(entry);
    if (described_[i]) {
        entry.header = staged_[i].header;
    }
    // Emptying the staged pointers hands over ownership; otherwise clear would free audio the
    // entry now uses.
    entry.block = std::exchange(staged_[i].block, nullptr);
    entry.data = std::exchange(staged_[i].data, nullptr);
    return {true, deferred_[i], std::exchange(convertedBytes_[i], 0), overBudget_[i]};
}

void PreparedSamples::clear() {
    for (std::size_t i = 0; i < count_; ++i) {
        freeSampleAudio(staged_[i]);
        // Bytes already taken read 0 here, so they are not released twice. The destructor comes
        // through here too, so the budget must outlive this object.
        if (budget_) {
            budget_->release(std::exchange(convertedBytes_[i], 0));
        }
    }
    count_ = 0;
}

} // namespace kuvaro
