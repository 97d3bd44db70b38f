// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's life cycle (construction, open, close, the lower panel), its idle cycle and updateScreen.
#include "editor/OSEditor.h"

#include "editor/controls/BitmapButton.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/LayoutControls.h"
#include "editor/controls/LoopDisplay.h"
#include "instrument/Instrument.h"
#include "record/Trace.h"
#include "toolkit/COnOffButton.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace kuvaro {

namespace {

// Gives 579 when expanded and 394 when collapsed, cast because the editor rectangle holds 16-bit
// values; the constructor and open both size from it.
std::int16_t windowHeight(bool expanded) {
    return static_cast<std::int16_t>(expanded ? layout::kExpandedHeight : layout::kCollapsedHeight);
}

} // namespace

OSEditor::OSEditor(Instrument* owner) : plugin(owner) {
    traceMessage("OSEditor::OSEditor(0x%08X)\n",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(owner) & 0xFFFFFFFFu));
    updateRect();
    std::snprintf(categoryText, sizeof categoryText, "%s", layout::kNoContentText);
}

// An open window is closed here, and close() writes to the plug-in, so the plug-in's saved values
// must still be alive at this point.
OSEditor::~OSEditor() {
    traceMessage("OSEditor::~OSEditor()\n");
    if (frame) {
        close();
    }
}

bool OSEditor::open(void* parentWindow) {
    traceMessage("OSEditor::open(0x%x)\n",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parentWindow) & 0xFFFFFFFFu));
    // A host that opens twice gets one window.
    if (frame) {
        close();
    }
    // As on the creating thread, where every host call does so first: the content work of a resume made on
    // another thread is finished before the views read the catalogue and the slots.
    plugin->completeDeferredResume();
    // Asked once: later changes come through systemScaleChanged.
    if (systemScale == 0) {
        systemScaleChanged(systemScalePercent(parentWindow));
    }
    scale = chosenScale();
    bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour, scale);
    updateRect();
    AEffGUIEditor::open(parentWindow);
    const CRect size(0, 0, layout::kWindowWidth, windowHeight(expanded));
    if (keptWindow) {
        // The window the host holds, at its new size.
        keptWindow->resize(rect.width(), rect.height());
        frame = new CFrame(size, std::move(keptWindow), this, scale);
    } else {
        frame = new CFrame(size, parentWindow, this, scale);
    }
    frame->setBackground(bitmaps[layout::kFrameBackground]);
    windowThread.store(currentThreadId());

    createViews();
    createScaleMenu();

    seenMarkerRevision = plugin->engine().markerRevision();
    seenProgramRevision = plugin->programRevision();
    // The sample list was built afresh: no row is lit yet.
    keyLitShown.fill(false);
    isOpen.store(true);

    showLowerPanel(expanded);
    buttons[kFollowSwitch]->setValue(plugin->savedFollowValue);
    // Ready to edit: the slot selected last, else slot 0; none only where the library offers nothing.
    selectSlot(slotsSelectable() ? std::max(plugin->savedSelectedSlot, 0) : -1);
    if (sampleRow < 0 && selectedSlot >= 0 && selectedSlot < kBankSize) {
        sampleRow = selectedSlot;
        sampleList->setSelection(sampleRow, sampleList->getFirstVisible());
    }
    updateScreen();
    plugin->setEditorOpen(true);
    return true;
}

void OSEditor::close() {
    closeFrame(false);
}

void OSEditor::closeFrame(bool keepWindow) {
    traceMessage("OSEditor::close()\n");
    if (!frame) {
        return;
    }
    // A gesture still in progress ends first, while every view it may touch is there: a held key or
    // preview gets its note-off, a fader drag its end of edit.
    frame->cancelGesture();
    isOpen.store(false);
    plugin->setEditorOpen(false);
    plugin->savedFollowValue = buttons[kFollowSwitch]->getValue();
    plugin->savedSelectedSlot = selectedSlot;
    if (frame->getFocusView()) {
        frame->setFocusView(nullptr);
    }
    showLowerPanel(false);
    destroyLowerPanel();
    windowThread.store(kNoThread);
    if (keepWindow) {
        keptWindow = frame->releaseBackend();
    }
    // The frame deletes every view still attached to it.
    AEffGUIEditor::close();
    display = nullptr;
    buttons.fill(nullptr);
    quantizeMenu = filterTypeMenu = slopeMenu = nullptr;
    faders.fill(nullptr);
    tempoEdit = semitoneEdit = centsEdit = nullptr;
    categoryMenu = nullptr;
    categoryDisplay = nullptr;
    expandBar = activityLight = nullptr;
    aboutAreas.fill(nullptr);
    scaleMenu = nullptr;
    paramViews.fill(nullptr);
    for (RadioGroup& group : radioGroups) {
        group.clear();
    }
    bitmaps.release();
}

// Changes neither `expanded` nor the window's height. A repeated request does nothing, so the
// group is not attached or detached twice in a row.
void OSEditor::showLowerPanel(bool shown) {
    if (!frame || shown == panelShown) {
        return;
    }
    if (shown) {
        lowerPanel.attach(frame);
    } else {
        lowerPanel.detach();
    }
    panelShown = shown;
}

void OSEditor::destroyLowerPanel() {
    // A key draws its neighbours: no link may outlive the key it names.
    unlinkKeys({keyboard, keys});
    lowerPanel.clear();
    keyboard = nullptr;
    keys.fill(nullptr);
    contentList = sampleList = nullptr;
    outputMenu = nullptr;
    // Clears places 7 to 11 (back, new, load, save, follow); the upper switches belong to the
    // frame and stay valid until it closes.
    for (int i = 0; i < layout::kSwitchCount; ++i) {
        if (layout::kSwitches[i].panel == layout::Panel::lower) {
            buttons[static_cast<std::size_t>(i)] = nullptr;
        }
    }
    paramViews[Outpu] = nullptr;
}

bool OSEditor::onKeyDown(CKeyCode& key) {
    // Only an open menu takes the host's keys (Escape closes it); text fields get theirs from the window
    // system.
    return frame && frame->getGesture() && frame->onKeyDown(key) == 1;
}

void OSEditor::windowSize(int& width, int& height) const {
    width = rect.width();
    height = rect.height();
}

void OSEditor::parameterChanged(std::int32_t index, float value) {
    postUpdate();
    setParameter(index, value);
}

void OSEditor::setParameter(std::int32_t, float) {
    if (isOpen.load(std::memory_order_relaxed)) {
        parametersChanged.store(true, std::memory_order_release);
        postUpdate();
    }
}

void OSEditor::setWaitCursor(int kind) {
    // The thread test comes before `frame`, a plain pointer that other threads must not read.
    if (isOpen.load() && windowThread.load() == currentThreadId() && frame) {
        frame->setCursor(kind);
    }
}

// ---- the idle cycle

void OSEditor::idle() {
    // A resume that came on another thread leaves its box and dialog to this thread.
    plugin->completeDeferredResume();
    applyScale();
    // A value the host, automation or the editor itself set: the views take it before the frame draws what
    // changed, and nothing goes back to the host (setting a view's value tells no listener).
    if (isOpen.load(std::memory_order_relaxed) &&
        parametersChanged.exchange(false, std::memory_order_acq_rel)) {
        refreshParameterViews();
        refreshDisplayFlags();
    }
    AEffGUIEditor::idle();
    if (!isOpen.load(std::memory_order_relaxed)) {
        return;
    }
    lightSampleRows();
    followLastNote();
    showPlayPosition(getTicks());
    showActivity();
    refreshAfterRestore();
    showHostTempo();
}

// Rebuilds the lit rows from the held voices, then compares them with what is shown, so the list
// is redrawn only on a change. Notes outside the first bank light no row.
void OSEditor::lightSampleRows() {
    keyLit.fill(false);
    const SoundEngine& engine = plugin->engine();
    for (int v = 0; v < kVoiceCount; ++v) {
        const VoiceView voice = engine.voiceView(v);
        const int row = voice.note - kFirstSlotNote;
        if (voice.held && row >= 0 && row < kBankSize) {
            keyLit[static_cast<std::size_t>(row)] = true;
        }
    }
    bool changed = false;
    for (int row = 0; row < kBankSize; ++row) {
        const auto j = static_cast<std::size_t>(row);
        if (keyLit[j] != keyLitShown[j]) {
            keyLitShown[j] = keyLit[j];
            sampleList->setItemKind(row, keyLit[j] ? kItemSamplePlaying : kItemSample);
            changed = true;
        }
    }
    if (changed) {
        sampleList->redraw();
    }
}

void OSEditor::followLastNote() {
    // While this is on, a slot picked by hand gives way at the next idle if the last played note
    // names another slot.
    if (buttons[kFollowSwitch]->getValue() <= 0.5f) {
        return;
    }
    const int s = plugin->engine().lastPlayedNote() - kFirstSlotNote;
    if (s < 0 || s >= kSlotCount || s == selectedSlot) {
        return;
    }
    selectSlot(s);
    resetKeyMarks(-1);
    // Only user-bank slots have a key: note 60 is slot 24, key 0, while slots 0 to 23 just clear
    // the marks.
    if (s >= kUserBankFirst) {
        markKey(s);
    }
}

void OSEditor::showPlayPosition(std::uint32_t now) {
    bool playing = false;
    // A conversion left for later brought the shown slot's audio in.
    if (selectedSlot >= 0 && plugin->content().audioRevision() != shownAudioRevision) {
        showSlotSample(selectedSlot);
        refreshDisplayFlags();
        shownAudioRevision = plugin->content().audioRevision();
    }
    // The position waits for the next idle while a restore on another thread holds the slots.
    plugin->content().readSlotIfFree(selectedSlot, [&](const SlotSelection&, const LoadedSample* sample) {
        for (int v = 0; sample && v < kVoiceCount; ++v) {
            const VoiceView voice = plugin->engine().voiceView(v);
            if (voice.held && voice.sample == sample) {
                const double length = sample->header.length > 0 ? sample->header.length : 1;
                display->setPlayPosition(static_cast<float>(voice.position / length));
                playing = true;
                break;
            }
        }
    });
    if (!playing) {
        display->setPlayPosition(-1.0f);
    }
    const std::int32_t markers = plugin->engine().markerRevision();
    if (markers != seenMarkerRevision) {
        seenMarkerRevision = markers;
        if (selectedSlot >= 0) {
            display->setStart(plugin->parameter(parameterIndex(selectedSlot, Start)));
            display->setEnd(plugin->parameter(parameterIndex(selectedSlot, End)));
            display->redraw();
        }
    } else if (!playing) {
        return;
    }
    display->refreshSweep(now);
}

void OSEditor::showActivity() {
    bool held = false;
    for (int v = 0; v < kVoiceCount && !held; ++v) {
        held = plugin->engine().voiceView(v).held;
    }
    const float value = held ? 1.0f : 0.0f;
    if (activityLight->getValue() != value) {
        activityLight->setValue(value);
        activityLight->redraw();
    }
}

void OSEditor::refreshAfterRestore() {
    const std::int32_t revision = plugin->programRevision();
    if (revision == seenProgramRevision) {
        return;
    }
    seenProgramRevision = revision;
    // A restored state may give the selected slot another sample and empty filled keys: the display and
    // every key are read again, then every other view.
    selectSlot(selectedSlot);
    resetKeyMarks(-1);
    updateScreen();
}

void OSEditor::showHostTempo() {
    const float following =
        plugin->parameter(kHostTempoParameter) >= 0.5f ? plugin->followedHostTempo() : 0.0f;
    if (following != shownHostTempo) {
        shownHostTempo = following;
        refreshStretchFields();
    }
}

void OSEditor::updateScreen() {
    traceMessage("OSEditor::updateScreen()\n");
    // Also covers the time inside open() before the views are ready, and after close(), when the
    // refresh steps would meet null views.
    if (!frame || !isOpen.load()) {
        return;
    }
    refreshParameterViews();
    refreshStretchFields();
    refreshDisplayFlags();
    refreshCategoryText();
    refreshKeyStates();
}

InstrumentEditor* createOSEditor(Instrument& instrument) {
    return new (std::nothrow) OSEditor(&instrument);
}

} // namespace kuvaro
