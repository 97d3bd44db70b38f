// SPDX-License-Identifier: GPL-2.0-or-later
// A plug-in that shows what a host's time answers hold: it asks for the time once a block and writes, for
// every frame, the tempo to output 0, the answer's flags to output 1 and the sample position plus the
// frame's offset to output 2 (-1 everywhere for a null answer). For the render command's tests.
#include "vst/VstTypes.h"

#include <cstring>

namespace {

struct Probe {
    AEffect effect{};
    audioMasterCallback host = nullptr;
};

Probe* probeOf(AEffect* effect) {
    return static_cast<Probe*>(effect->object);
}

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, std::int32_t opcode, std::int32_t, VstIntPtr, void* ptr,
                               float) {
    switch (opcode) {
    case effClose:
        delete probeOf(effect);
        return 1;
    case effGetPlugCategory:
        return kPlugCategSynth;
    case effGetEffectName:
    case effGetProductString:
    case effGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "probe");
        return 1;
    default:
        return 0;
    }
}

void VSTCALLBACK processReplacing(AEffect* effect, float**, float** outputs, std::int32_t frames) {
    Probe& self = *probeOf(effect);
    const auto* info = reinterpret_cast<const VstTimeInfo*>(
        self.host(effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
    for (std::int32_t i = 0; i < frames; ++i) {
        outputs[0][i] = info ? static_cast<float>(info->tempo) : -1.0f;
        outputs[1][i] = info ? static_cast<float>(info->flags) : -1.0f;
        outputs[2][i] = info ? static_cast<float>(info->samplePos + i) : -1.0f;
        outputs[3][i] = 0.0f;
    }
}

void VSTCALLBACK process(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) {
    processReplacing(effect, inputs, outputs, frames);
}

void VSTCALLBACK setParameter(AEffect*, std::int32_t, float) {}

float VSTCALLBACK getParameter(AEffect*, std::int32_t) {
    return 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    Probe* self = new Probe;
    self->host = host;
    AEffect& e = self->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = process;
    e.processReplacing = processReplacing;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numOutputs = 4;
    e.flags = effFlagsCanReplacing | effFlagsIsSynth;
    e.object = self;
    e.uniqueID = fourCharacters("TPRB");
    e.version = 1;
    return &e;
}
