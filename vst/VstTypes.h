// SPDX-License-Identifier: GPL-2.0-or-later
// The VST 2 binary interface: the records and callback types that cross the boundary between a host and a
// plug-in. Written from the published layout that hosts rely on; every size and offset is checked below for
// both targets (64-bit Linux, 32-bit Windows). Records and constants: any thread.
#pragma once

#include "record/FourCharacters.h"

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// The calling convention is fixed by name, so a build that changes the compiler's default
// convention still agrees with the host about who cleans the stack. _WIN32 is also defined on
// 64-bit Windows, hence the second test; there, as on Linux, the macro is empty and the platform's
// own convention applies.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Declared ahead because the callback types take an AEffect pointer while the record itself holds
// those callback types.
struct AEffect;

using VstIntPtr = std::intptr_t;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, std::int32_t opcode,
                                                      std::int32_t index, VstIntPtr value, void* ptr,
                                                      float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              std::int32_t sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    std::int32_t sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, std::int32_t index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, std::int32_t index);

constexpr std::int32_t kEffectMagic = fourCharacters("VstP");

// The host reads this record by offset, so the order and width of the fields are the contract: new
// data may only come out of future, never between two members. Pointers and VstIntPtr change width
// with the target, which moves everything after them.
struct AEffect {
    std::int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    // An OR of VstAEffectFlags bits. It ends at byte 60 on a 64-bit target, so four bytes of
    // padding precede resvd1; on a 32-bit target resvd1 follows directly at 40.
    std::int32_t flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    // Same signature as process, but it overwrites the output buffers instead of adding to them;
    // effFlagsCanReplacing tells the host it may be called.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags : std::int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes, host to plug-in.
enum AEffectOpcodes : std::int32_t {
    // The numbers are part of the interface and have gaps (8 to 10, 19 to 22), so each is written
    // out; inserting an entry must not shift the others.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    // One opcode for both directions: a nonzero value switches the plug-in on, zero switches it
    // off.
    effMainsChanged = 12,
    // ptr is the address of an ERect pointer that the plug-in sets, so the rectangle must outlive
    // the call.
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    // ptr receives the address of the plug-in's data and the return value is its size in bytes, so
    // the memory must stay valid after the call returns.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetBlockSizeAndSampleRate = 43,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effStartProcess = 71,
    effStopProcess = 72,
};

// Host callback opcodes, plug-in to host.
enum AudioMasterOpcodes : std::int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23, // 4: the host renders offline
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

enum VstPlugCategory : std::int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

constexpr std::int32_t kVstMaxProgNameLen = 24;
// Parameter names, value texts and labels: at most this many characters, then the NUL.
constexpr std::int32_t kVstMaxParamStrLen = 8;
constexpr std::int32_t kVstMaxVendorStrLen = 64;
constexpr std::int32_t kVstMaxProductStrLen = 64;
constexpr std::int32_t kVstMaxEffectNameLen = 32;

enum VstEventTypes : std::int32_t {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// Common view of an event: test type first, then cast to the matching record. The first four
// fields line up with VstMidiEvent. By the definition of byteSize, a 32-byte event carries 24,
// since type and byteSize take the first 8.
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize; // size of the event after this field
    // Offset in sample frames from the start of the block the event belongs to.
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    // Raw MIDI bytes in plain char, which is signed on common x86 compilers: a status of 0x90 then
    // reads as -112, so convert to unsigned char before comparing or shifting.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The host allocates this with as many event pointers as numEvents says; two are declared.
struct VstEvents {
    // Loop to this count, not to the declared array size. Copying the struct by value or by sizeof
    // takes only two pointers; a list of n events needs (2 + n) pointer sizes, for example 56
    // bytes for five events on a 64-bit target.
    std::int32_t numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

enum VstPinPropertiesFlags : std::int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Position in quarter notes: at a constant 120 beats per minute, 44100 samples at 44100 Hz are
    // one second, or 2.0. Read it only when kVstPpqPosValid is set.
    double ppqPos;
    double tempo;
    // Also in quarter notes, as are the two cycle positions; it marks where the current bar
    // begins.
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;
};

// What audioMasterGetCurrentProcessLevel answers for a host that renders offline.
constexpr VstIntPtr kVstProcessLevelOffline = 4;

// VstTimeInfo::flags, and the filter of audioMasterGetTime: what the host's answer holds (samplePos and
// sampleRate always).
enum VstTimeInfoFlags : std::int32_t {
    // The low bits report transport state; those from bit 8 up say which fields hold real values.
    // A request for position and tempo is kVstPpqPosValid | kVstTempoValid, 512 + 1024 = 1536, and
    // the answer's flags must still be tested.
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
};

enum VstParameterFlags : std::int32_t {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

// What effGetParameterProperties fills in beside the short name: the full name (label) and the group the
// parameter belongs to (category from 1, with its label).
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    std::int32_t flags;
    // Meaningful only with kVstParameterUsesIntegerMinMax; likewise the float steps, integer
    // steps, display index and category fields each depend on their own flag.
    std::int32_t minInteger;
    std::int32_t maxInteger;
    std::int32_t stepInteger;
    std::int32_t largeStepInteger;
    char shortLabel[8];
    std::int16_t displayIndex;
    std::int16_t category;
    std::int16_t numParametersInCategory;
    std::int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

// Editor rectangle as the host reads it from effEditGetRect.
struct ERect {
    // The order is top, left, bottom, right, unlike a Windows RECT, so initialise with care: {0,
    // 0, 400, 600} is 600 wide and 400 high.
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

constexpr std::size_t kPointerSize = sizeof(void*);
static_assert(kPointerSize == 4 || kPointerSize == 8);

static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == kPointerSize);
static_assert(offsetof(AEffect, process) == 2 * kPointerSize);
static_assert(offsetof(AEffect, setParameter) == 3 * kPointerSize);
static_assert(offsetof(AEffect, getParameter) == 4 * kPointerSize);
static_assert(offsetof(AEffect, numPrograms) == 5 * kPointerSize);
// Five pointer-sized slots, then four 32-bit counts: 40 + 16 = 56 on a 64-bit target, 20 + 16 = 36
// on a 32-bit one.
static_assert(offsetof(AEffect, flags) == 5 * kPointerSize + 16);
static_assert(offsetof(AEffect, resvd1) == (kPointerSize == 8 ? 64 : 40));
static_assert(offsetof(AEffect, initialDelay) == (kPointerSize == 8 ? 80 : 48));
static_assert(offsetof(AEffect, ioRatio) == (kPointerSize == 8 ? 92 : 60));
static_assert(offsetof(AEffect, object) == (kPointerSize == 8 ? 96 : 64));
static_assert(offsetof(AEffect, user) == (kPointerSize == 8 ? 104 : 68));
static_assert(offsetof(AEffect, uniqueID) == (kPointerSize == 8 ? 112 : 72));
static_assert(offsetof(AEffect, version) == (kPointerSize == 8 ? 116 : 76));
static_assert(offsetof(AEffect, processReplacing) == (kPointerSize == 8 ? 120 : 80));
static_assert(offsetof(AEffect, processDoubleReplacing) == (kPointerSize == 8 ? 128 : 84));
static_assert(offsetof(AEffect, future) == (kPointerSize == 8 ? 136 : 88));
// future starts at 136 or 88 and adds 56 bytes, giving 192 or 144 with no tail padding.
static_assert(sizeof(AEffect) == (kPointerSize == 8 ? 192 : 144));

// The event records hold no pointers, so one number serves both targets.
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, deltaFrames) == 8);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
// numEvents needs only 4 bytes; on a 64-bit target padding fills the rest of its slot.
static_assert(offsetof(VstEvents, reserved) == kPointerSize);
static_assert(offsetof(VstEvents, events) == 2 * kPointerSize);
static_assert(sizeof(VstEvents) == 4 * kPointerSize);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);
// Eight doubles and six 32-bit integers: 64 + 24 = 88, already a multiple of 8.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(ERect) == 8);
