// SPDX-License-Identifier: GPL-2.0-or-later
// A headless frame with a scripted input source, and a listener that records what it hears.
#pragma once

#include "toolkit/CControl.h"
#include "toolkit/CFrame.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <vector>

struct RecordingListener : CControlListener {
    struct Call {
        CControl* control;
        int tag;
        float value;
        int buttons;
    };
    std::vector<Call> calls;

    void valueChanged(CDrawContext* context, CControl* control) override {
        calls.push_back(
            {control, control->getTag(), control->getValue(), context ? context->getMouseButtons() : -1});
    }
};

class HeadlessFrame : public ::testing::Test {
protected:
    explicit HeadlessFrame(int width = 200, int height = 150)
        : frame(new CFrame(CRect(0, 0, width, height), nullptr, nullptr)),
          input(*kuvaro::headlessBackendOf(frame)) {}
    ~HeadlessFrame() override { delete frame; }

    // Runs the script, then one more idle so that everything is drawn and shown.
    void run() {
        input.run(*frame);
        frame->idle();
    }
    std::uint32_t screenAt(int x, int y) const { return input.getScreen().at(x, y); }

    CFrame* frame;
    kuvaro::HeadlessBackend& input;
    RecordingListener listener;
};
