// SPDX-License-Identifier: GPL-2.0-or-later
// A VST 2 host's time information as the instrument's HostTime. Pure functions: any thread (RT-safe).
#pragma once

#include "record/InstrumentHost.h"
#include "vst/VstTypes.h"

namespace kuvaro {

// What the plug-in asks audioMasterGetTime for: the tempo; the transport and the sample position come with
// every answer.
inline constexpr std::int32_t kVstTimeInfoRequest = kVstTempoValid;

// The host's answer, read once: a null answer is a host without time information. Values are taken as they
// are; the engine and the tempo follower judge them.
HostTime hostTimeOf(const VstTimeInfo* info);

} // namespace kuvaro
