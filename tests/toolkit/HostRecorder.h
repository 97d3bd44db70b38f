// SPDX-License-Identifier: GPL-2.0-or-later
// A plug-in object on a host callback that records the calls the toolkit makes to the host, and an editor
// whose host is that recorder.
#pragma once

#include "toolkit/AEffGUIEditor.h"
#include "vst/AudioEffect.h"

#include <cstring>
#include <string>
#include <vector>

struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    VstIntPtr value;
};

struct HostRecorder {
    static inline std::vector<HostCall> calls;
    static inline bool offersFileSelector = false;
    static inline std::string chosenPath;

    static VstIntPtr VSTCALLBACK callback(AEffect*, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                          void* ptr, float) {
        calls.push_back({opcode, index, value});
        if (opcode == audioMasterCanDo && ptr) {
            return offersFileSelector && std::strcmp(static_cast<const char*>(ptr), "openFileSelector") == 0
                       ? 1
                       : 0;
        }
        if (opcode == audioMasterOpenFileSelector && ptr) {
            auto* select = static_cast<VstFileSelect*>(ptr);
            if (chosenPath.empty()) {
                return 0;
            }
            std::strncpy(select->returnPath, chosenPath.c_str(),
                         static_cast<std::size_t>(select->sizeReturnPath) - 1);
            return 1;
        }
        return opcode == audioMasterSizeWindow ? 1 : 0;
    }
    static int count(std::int32_t opcode) {
        int n = 0;
        for (const HostCall& c : calls) {
            n += c.opcode == opcode;
        }
        return n;
    }
    static void reset() {
        calls.clear();
        offersFileSelector = false;
        chosenPath.clear();
    }
};

class RecordedPlugin : public AudioEffectX {
public:
    RecordedPlugin() : AudioEffectX(HostRecorder::callback, 1, 4) {}
};

// An editor that passes its edit gestures and window sizes on as a VST 2 plug-in does, to the recorder.
class RecordedEditor : public AEffGUIEditor {
public:
    void beginEdit(std::int32_t index) override {
        HostRecorder::calls.push_back({audioMasterBeginEdit, index, 0});
    }
    void endEdit(std::int32_t index) override {
        HostRecorder::calls.push_back({audioMasterEndEdit, index, 0});
    }
    bool sizeWindow(int width, int height) override {
        return HostRecorder::callback(nullptr, audioMasterSizeWindow, width, height, nullptr, 0.0f) != 0;
    }
};
