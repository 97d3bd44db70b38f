// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>

// The offline time-stretch and pitch-shift engine behind three operations. One conversion ("run") turns a
// whole recording into audio of another length and pitch; the caller owns every buffer and the state block.
//
// A run, as the loaded-sample conversion drives it:
//
//     D = stretchDelay(R, P, Q, mode, rate);
//     state = zero-filled block of stretchStateSize() bytes;
//     inputPosition = 0; inputCount = min(length, 4096);
//     do {
//         fill buffers[c][0 .. inputCount) with input frames inputPosition.. (zeros at and past length);
//         r = stretchProcess(R, P, Q, mode, rate, channels, 1, length, inputPosition, inputCount, buffers,
//                            state);
//         if (r < 0) break;               // nothing converted: keep the audio as it was
//         output frames produced - D .. produced - D + r - 1 are buffers[c][0 .. r)
//         produced += r;
//     } while (produced - D < N);         // N = length * R rounded to nearest, halves to even
//     stretchRelease(state);
//     free state;
//
// The engines read the whole recording before they give output: Rubber Band studies it and then asks for it
// a second time from frame 0, ours reads it once; calls that only read return 0 frames. Which engine fills
// these operations is chosen at build time (stretch/StretchEngine.h). Runs on different threads with
// different state blocks are independent; one state block must not be used by two threads at once. All
// operations are CT: any thread but the audio thread (they allocate and take time), one run's calls on one
// thread at a time.

namespace kuvaro {

// Most channels one run handles, and the size of every channel buffer in frames: no call asks for more input
// frames, or writes more output frames per channel, than this.
inline constexpr int stretchMaxChannels = 8;
inline constexpr int stretchBufferFrames = 8192;

// The time ratios the engine converts; a ratio outside is clamped, so the output is not N frames of the
// recording (beyond a 50-fold stretch at the lowest pitch the finer engine overruns its own buffers, and no
// tempo setting comes near 16).
inline constexpr double stretchMinTimeRatio = 0.1;
inline constexpr double stretchMaxTimeRatio = 16.0;

// Any thread. Names the engine and the revision of its settings, at most 31 characters. Output kept from a
// conversion is reused only while this text stays the same, so it changes whenever a change of the engine
// or of how it is driven could change the output.
const char* stretchEngineVersion();

// CT. Size in bytes of one state block. The caller allocates it, fills it with zeros before the first call of
// a run (a zeroed block means "not yet started") and frees it after stretchRelease.
std::size_t stretchStateSize();

// CT. D: the number of leading output frames that carry no input yet; the caller discards exactly D frames
// from the start of the output. Arguments as for stretchProcess. The engine works offline and lines its
// output up with the input itself, so D is 0.
int stretchDelay(double timeRatio, double pitchRatio, double formantRatio, int stretchMode, float sampleRate);

// CT. One step of a run. Returns r, the number of output frames written to the start of each channel buffer
// (0 .. stretchBufferFrames), or -1 when the first channel buffer (or any buffer of the channels in use) is
// missing, the state is not valid, or no engine is available; after -1 the run is over and the caller keeps
// its audio unconverted.
//
//   timeRatio      output length / input length, clamped to stretchMinTimeRatio .. stretchMaxTimeRatio (NaN
//   counts as 1) pitchRatio     frequency factor of the output, clamped to 0.25 .. 4 (NaN counts as 1)
//   formantRatio   frequency factor of the spectral envelope relative to the shifted output, 0.25 .. 4:
//                  1 lets the envelope move with the pitch, 1 / pitchRatio keeps the recording's formants
//   stretchMode    1: the faster engine; any other value: the finer, multi-resolution engine (ours splits
//                  the spectrum into two bands and four)
//   sampleRate     the recording's rate in Hz, clamped to 8000 .. 192000, the engine's range (NaN counts as
//   44100) channels       1 .. stretchMaxChannels, clamped origin         1 (no other value has a meaning; it
//   is not looked at) inputLength    the recording's length in frames; the engine needs it to know where its
//   study pass ends
//                  (the input past the end arrives as zeros and cannot be told from silence)
//   inputPosition, inputCount
//                  on entry the buffers hold inputCount frames starting at input frame inputPosition; on
//                  return they name the input frames the next call needs (inputCount may be 0 when the next
//                  call only collects output)
//   channelBuffers stretchMaxChannels pointers (unused ones may be null) to buffers of stretchBufferFrames
//                  floats each; input on entry, output on return
//   state          the run's state block
//
// Ratios, mode, rate, channels and inputLength are taken from the first call of a run and must stay the same
// in every later call; a call whose inputPosition or inputCount is not what the previous call asked for
// ends the run with -1. Output values lie within -1 .. 0.9999. After discarding D frames exactly N =
// inputLength * timeRatio (clamped; rounded to nearest, halves to even) frames line up with the input;
// should the engine end short of N, the rest up to N is silence, and calls after N deliver silence too.
// A build without an engine (KUVARO_STRETCH=none) writes one trace line at the first call and returns -1.
int stretchProcess(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                   float sampleRate, int channels, int origin, int inputLength, int& inputPosition,
                   int& inputCount, float* const channelBuffers[stretchMaxChannels], void* state);

// CT. Ends a run: frees what the engine holds for it. The engine also frees it by itself once the last of the
// N frames has been delivered, so this matters when a run stops early; calling it on a zeroed, finished or
// already released state is harmless. The caller calls it once after its loop, whatever ended the loop.
void stretchRelease(void* state);

} // namespace kuvaro
