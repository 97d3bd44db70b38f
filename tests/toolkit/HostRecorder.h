// SPDX-License-Identifier: GPL-2.0-or-later
// An editor whose edit gestures and window sizes are recorded as the calls a host would get.
#pragma once

#include "toolkit/AEffGUIEditor.h"

#include <cstdint>
#include <vector>

struct HostCall {
    enum Kind { kBeginEdit, kEndEdit, kSizeWindow };
    Kind kind;
    std::int32_t index; // the parameter; the width for kSizeWindow
    std::int32_t value; // the height for kSizeWindow
};

struct HostRecorder {
    static inline std::vector<HostCall> calls;

    static int count(HostCall::Kind kind) {
        int n = 0;
        for (const HostCall& c : calls) {
            n += c.kind == kind;
        }
        return n;
    }
    static void reset() { calls.clear(); }
};

// An editor that passes its edit gestures and window sizes on to the recorder; the host resizes.
class RecordedEditor : public AEffGUIEditor {
public:
    void beginEdit(std::int32_t index) override {
        HostRecorder::calls.push_back({HostCall::kBeginEdit, index, 0});
    }
    void endEdit(std::int32_t index) override {
        HostRecorder::calls.push_back({HostCall::kEndEdit, index, 0});
    }
    bool sizeWindow(int width, int height) override {
        HostRecorder::calls.push_back({HostCall::kSizeWindow, width, height});
        return true;
    }
};
