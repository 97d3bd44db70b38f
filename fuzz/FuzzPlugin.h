// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in as the fuzz targets drive it: a small content library in a temporary folder, settings kept
// there too, and rendering that stops the run on any output a host must never get.
#pragma once

#include "vst/VstTypes.h"

#include <cstdint>
#include <string>

namespace kuvaro::fuzz {

// Once per process: writes the library and points the plug-in's settings and content path at it.
const std::string& fuzzFolder();

// A new instance through the entry point, opened at 44100 Hz; null when creation fails.
AEffect* createEffect();
void closeEffect(AEffect* effect);
// One instance for the whole process, made and resumed at the first call, as a host's instance meets one
// stream after another; aborts when creation fails.
AEffect* sharedResumedEffect();

// One block of frames (0..4096): processEvents when events is not null, then processReplacing. Aborts on NaN,
// infinity or a value above +40 dBFS in any output, so that the fuzzer reports the input.
void renderChecked(AEffect* effect, VstEvents* events, std::int32_t frames);

// What the fuzz host answers audioMasterGetTime with from the next block on: the record, or null (the
// default) for a host without time information. The record must outlive the blocks.
void setHostTime(const VstTimeInfo* time);

// Note-ons for every slot note, then a block: what a state or file has set up gets played.
void playAllSlots(AEffect* effect);

} // namespace kuvaro::fuzz
