// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's scale: where it comes from (the host, the system, the user's setting) and how a change
// reaches an open window.
#include "content/ContentLibrary.h"
#include "editor/OSEditor.h"
#include "platform/Registry.h"
#include "record/Trace.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CSplashScreen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kuvaro {

namespace {

constexpr const char* kScaleValue = "EditorScale";

// A factor as the nearest supported percentage; anything that is not a usable factor is 100 %.
int percentOfFactor(double factor, bool& adjusted) {
    if (!std::isfinite(factor) || factor <= 0.0) {
        adjusted = true;
        return kUnitScale.percent;
    }
    const double percent = factor * 100.0;
    // Far beyond the steps: the largest one (and no overflow in the conversion).
    const int rounded = percent > 1000.0 ? 1000 : static_cast<int>(std::lround(percent));
    const DrawScale step = supportedScale(rounded, &adjusted);
    adjusted = adjusted || std::fabs(percent - step.percent) > 0.5;
    return step.percent;
}

} // namespace

void OSEditor::setHostScale(double factor) {
    bool adjusted = false;
    const int percent = percentOfFactor(factor, adjusted);
    hostScale.store(percent);
    if (adjusted) {
        traceMessage("OSEditor::setHostScale(%g): not a supported scale, using %d %%\n", factor, percent);
    } else {
        traceMessage("OSEditor::setHostScale(%g)\n", factor);
    }
    // Only the window's own thread touches the window.
    const ThreadId owner = windowThread.load();
    if (owner == kNoThread || owner == currentThreadId()) {
        applyScale();
    }
}

void OSEditor::systemScaleChanged(int percent) {
    // Only recorded here: the backend calls this from its event handling, where the window may not be
    // rebuilt. The next idle applies it.
    systemScale = percent > 0 ? supportedScale(percent).percent : 0;
}

void OSEditor::setUserScale(int percent) {
    bool adjusted = false;
    userScale = supportedScale(percent, &adjusted).percent;
    if (adjusted) {
        traceMessage("OSEditor::setUserScale(%d): not a supported scale, using %d %%\n", percent, userScale);
    }
    storeUserScale();
    applyScale();
}

void OSEditor::storeUserScale() {
    char text[kRegistryTextSize];
    std::snprintf(text, sizeof text, "%d", userScale);
    if (!writeRegistryString(kSettingsKeyPath, kScaleValue, text)) {
        traceMessage("OSEditor: the scale %d %% could not be stored\n", userScale);
    }
}

DrawScale OSEditor::chosenScale() const {
    if (const int host = hostScale.load(); host > 0) {
        return DrawScale{host};
    }
    if (systemScale > 0) {
        return DrawScale{systemScale};
    }
    int user = userScale;
    if (user == 0) {
        char text[kRegistryTextSize];
        if (readRegistryString(kSettingsKeyPath, kScaleValue, text) && text[0]) {
            user = std::atoi(text);
        }
    }
    return user > 0 ? supportedScale(user) : kUnitScale;
}

void OSEditor::applyScale() {
    const DrawScale wanted = chosenScale();
    if (wanted == scale) {
        return;
    }
    if (!frame) {
        scale = wanted;
        updateRect();
        return;
    }
    // A gesture in progress belongs to this window's views: the change waits for the first idle after it.
    if (frame->getGesture() || !isOpen.load()) {
        return;
    }
    traceMessage("OSEditor: the window's scale changes from %d %% to %d %%\n", scale.percent, wanted.percent);
    // The frame and its views are built again, with their bitmaps drawn at the new scale, in the same
    // native window: the host holds that window (an LV2 host has it as the UI's widget) and only sees it
    // resized. What the user sees (the slot, the browse position, the panel, the follow switch) survives.
    void* parent = systemWindow;
    closeFrame(true);
    open(parent);
    if (!sizeWindow(rect.width(), rect.height())) {
        traceMessage("OSEditor: the host did not resize its window to %d x %d\n", rect.width(),
                     rect.height());
    }
}

void OSEditor::createScaleMenu() {
    scaleMenu = new COptionMenu(CRect(), this, layout::kTagScaleMenu, nullptr, nullptr, kCheckStyle);
    for (int percent : kScalePercents) {
        char text[32];
        std::snprintf(text, sizeof text, "Scale %d %%", percent);
        scaleMenu->addEntry(text);
    }
    frame->addView(scaleMenu);
}

void OSEditor::offerScaleMenu(CControl* about) {
    if (auto* splash = dynamic_cast<CSplashScreen*>(about)) {
        splash->unSplash();
    }
    if (!scaleMenu) {
        return;
    }
    for (int i = 0; i < kScaleCount; ++i) {
        if (kScalePercents[i] == scale.percent) {
            scaleMenu->setValue(static_cast<float>(i));
        }
    }
    CPoint where;
    frame->getMouseLocation(where);
    scaleMenu->setViewSize(CRect(where, 0, 0));
    scaleMenu->popup();
}

void OSEditor::scaleChosen() {
    const int index = scaleMenu ? scaleMenu->getCurrent() : -1;
    if (index < 0 || index >= kScaleCount) {
        return;
    }
    userScale = kScalePercents[index];
    storeUserScale();
    if (hostScale.load() > 0 || systemScale > 0) {
        traceMessage("OSEditor: the %s's scale comes before the stored one\n",
                     hostScale.load() > 0 ? "host" : "system");
    }
}

void OSEditor::updateRect() {
    const int height = expanded ? layout::kExpandedHeight : layout::kCollapsedHeight;
    rect = CRect(0, 0, scale.toDevice(layout::kWindowWidth), scale.toDevice(height));
}

} // namespace kuvaro
