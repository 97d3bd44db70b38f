// SPDX-License-Identifier: GPL-2.0-or-later
// What a user action on a control does: the radio group, the dispatch on the tag, the edit set, parameter
// edits, marker moves, the keys, the expand bar, and the operations that show a slot in the views.
#include "editor/OSEditor.h"

#include "editor/StretchFieldText.h"
#include "editor/controls/BitmapButton.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"
#include "engine/ParameterRange.h"
#include "instrument/Instrument.h"
#include "record/Trace.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/CParamDisplay.h"
#include "toolkit/CTextEdit.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>
#include <cstdio>

namespace kuvaro {

// Control actions arrive here and are told apart by tag. Nothing is handled while the editor is
// not open. Without a context no buttons or modifiers are known, so the action counts as a plain
// one.
void OSEditor::valueChanged(CDrawContext* context, CControl* control) {
    if (!control || !isOpen.load()) {
        return;
    }
    const int tag = control->getTag();
    const int bits = context ? context->getMouseButtons() : 0;
    // The groups take the click before the dispatch, because parameterEdit reads the play mode
    // from its group and not from the button that was clicked.
    for (RadioGroup& group : radioGroups) {
        group.clicked(control);
    }
    // A tag below kParamsPerSlot is itself the number of a slot parameter, so it goes on
    // unchanged. The ranges for keys and category menus are tested next, and single tags last.
    if (tag >= 0 && tag < kParamsPerSlot) {
        parameterEdit(control, tag, bits);
    } else if (tag >= layout::kTagFirstKey && tag <= layout::kTagLastKey) {
        keyChanged(control, bits);
    } else if (tag >= layout::kTagCategoryMenu && tag <= layout::kTagLastCategoryMenu) {
        categoryMenuChoice(tag, control->getValue());
    } else {
        switch (tag) {
        case layout::kTagNew:
            newUserBank(control);
            break;
        case layout::kTagLoadProgram:
            loadProgram(control);
            break;
        case layout::kTagSaveProgram:
            saveProgram(control);
            break;
        case layout::kTagProcess:
            processSettings(control, bits);
            break;
        case layout::kTagHostTempo:
            hostTempoSwitched(control);
            break;
        case layout::kTagDisplay:
            markersMoved(bits);
            break;
        case layout::kTagContentList:
            contentListAction();
            break;
        case layout::kTagSampleList:
            sampleListAction();
            break;
        case layout::kTagBack:
            backToCategories(control);
            break;
        case layout::kTagExpandBar:
            expandBarPressed();
            break;
        case layout::kTagAbout:
            if (bits & kRButton) {
                offerScaleMenu(control);
            }
            break;
        case layout::kTagScaleMenu:
            scaleChosen();
            break;
        default:
            // The about areas show themselves; the follow switch, the formant switch and the three fields are
            // read when they are needed.
            break;
        }
    }
    postUpdate();
}

// Decides which slots an edit reaches: all of them with Alt or the Apple key, otherwise those with
// a marked key plus the selected one. The result lives in the shared member editSet, so the
// returned reference shows the new content after the next call.
const std::array<bool, kSlotCount>& OSEditor::computeEditSet(int bits) {
    if (bits & (kAlt | kApple)) {
        editSet.fill(true);
        return editSet;
    }
    editSet.fill(false);
    for (int i = 0; i < layout::kKeyCount; ++i) {
        const KeyButton* key = keys[static_cast<std::size_t>(i)];
        if (key && key->getKeyState() == kKeyMarked) {
            editSet[static_cast<std::size_t>(kUserBankFirst + i)] = true;
        }
    }
    // The selected slot is added separately because it may lie outside the range of the keys and
    // then has no key that could be marked. With two other keys marked, an edit reaches three
    // slots.
    if (selectedSlot >= 0) {
        editSet[static_cast<std::size_t>(selectedSlot)] = true;
    }
    return editSet;
}

// The set is worked out again for each value, so modifiers pressed or let go during a drag count
// at once. Edits outside a gesture are written without a begin or end for the host.
void OSEditor::writeEditSet(int param, float value, int bits) {
    computeEditSet(bits);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!editSet[static_cast<std::size_t>(slot)]) {
            continue;
        }
        const std::int32_t index = parameterIndex(slot, static_cast<SlotParam>(param));
        // A gesture that is open for this parameter number covers every parameter its edits write, also
        // slots that a modifier pressed during the drag added.
        if (param == gestureTag &&
            std::find(openGestures.begin(), openGestures.end(), index) == openGestures.end()) {
            hostBeginEdit(index);
            openGestures.push_back(index);
        }
        plugin->automate(index, value);
    }
}

// Opens one host gesture for each parameter the edit set covers. Tags that are no slot parameter,
// and calls without a frame, go to the host as they are.
void OSEditor::beginEdit(std::int32_t tag) {
    if (tag < 0 || tag >= kParamsPerSlot || !frame) {
        hostBeginEdit(tag);
        return;
    }
    // Only one slot gesture can be open. Ending the earlier one first gives each begin its
    // matching end, and openGestures starts empty for the new one.
    if (gestureTag >= 0) {
        endEdit(gestureTag);
    }
    gestureTag = tag;
    // This call brings no button state with it, so the modifiers are asked from the frame.
    computeEditSet(frame->getMouseButtons());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (editSet[static_cast<std::size_t>(slot)]) {
            const std::int32_t index = parameterIndex(slot, static_cast<SlotParam>(tag));
            hostBeginEdit(index);
            // The list records what the host was told, and endEdit relies on it.
            openGestures.push_back(index);
        }
    }
}

void OSEditor::hostBeginEdit(std::int32_t index) {
    if (InstrumentHost* host = plugin->host()) {
        host->beginEdit(index);
    }
}

void OSEditor::hostEndEdit(std::int32_t index) {
    if (InstrumentHost* host = plugin->host()) {
        host->endEdit(index);
    }
}

// False both when there is no host and when the host declines the size.
bool OSEditor::sizeWindow(int width, int height) {
    InstrumentHost* host = plugin->host();
    return host && host->resizeWindow(width, height);
}

void OSEditor::endEdit(std::int32_t tag) {
    if (tag < 0 || tag >= kParamsPerSlot) {
        hostEndEdit(tag);
        return;
    }
    // A gesture with another tag is either already closed by beginEdit or was never opened, so
    // there is nothing to end.
    if (tag != gestureTag) {
        return;
    }
    // The recorded list is closed, not a freshly computed edit set. If a drag began with Alt held
    // and ends without it, a new set would hold fewer slots and leave gestures open at the host.
    for (std::int32_t index : openGestures) {
        hostEndEdit(index);
    }
    openGestures.clear();
    gestureTag = -1;
}

// Updates what the display shows for the selected slot first, then writes the value to the whole
// edit set.
void OSEditor::parameterEdit(CControl* control, int tag, int bits) {
    float value = control->getValue();
    switch (tag) {
    case PbMde:
        // The clicked button only holds its own state; the group gives the value that stands for
        // the chosen mode.
        value = radioGroups[kPlayModeGroup].getValue();
        break;
    case Quant:
        // The menu's normalised value is needed here, as the parameter and the display's grid both
        // take it in that form.
        value = quantizeMenu->getNormValue();
        display->setQuantize(value);
        // The markers move to the grid on the display; Start and End follow the next time a marker moves.
        display->snapToGrid(LoopMarker::start);
        display->snapToGrid(LoopMarker::end);
        break;
    case Lock:
        display->setLock(value == 1.0f);
        break;
    case Rever:
        display->setReverse(value == 1.0f);
        break;
    default:
        break;
    }
    writeEditSet(tag, value, bits);
}

// Both markers are written even if just one was moved, so every slot in the edit set ends up with
// the same start and end as the display. Without a selected slot the markers belong to nothing and
// the move is dropped.
void OSEditor::markersMoved(int bits) {
    if (selectedSlot < 0) {
        return;
    }
    computeEditSet(bits);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (editSet[static_cast<std::size_t>(slot)]) {
            plugin->automate(parameterIndex(slot, Start), display->getStart());
            plugin->automate(parameterIndex(slot, End), display->getEnd());
        }
    }
}

// Called for press and release alike: a value above zero is a press with that velocity, and zero
// lets the note end. The marks, the anchor and the last played note change only on a press.
void OSEditor::keyChanged(CControl* key, int bits) {
    const int s = layout::keySlot(key->getTag());
    if (keyIndexOfSlot(s) < 0) {
        return;
    }
    const int note = s + kFirstSlotNote;
    const float velocity = key->getValue();
    plugin->engine().keyboardNote(note, velocity);
    if (velocity > 0.0f) {
        // A press without Ctrl starts a new set of marks. With Ctrl the earlier marks stay, so
        // Ctrl and Shift together add a range to them.
        if (!(bits & kControl)) {
            resetKeyMarks(-1);
        }
        if (bits & kShift) {
            // The smaller slot comes first, so the range works in both directions: an anchor at 30
            // and a press on 25 mark 25 to 30. The anchor itself stays, and a further Shift press
            // measures from the same key.
            for (int slot = std::min(rangeAnchor, s); slot <= std::max(rangeAnchor, s); ++slot) {
                markKey(slot);
            }
        } else if (bits & kControl) {
            // Ctrl toggles one key: a marked key goes back to empty or filled, any other becomes
            // marked. In both cases the key becomes the anchor for the next range.
            const int index = keyIndexOfSlot(s);
            if (index >= 0 && keys[static_cast<std::size_t>(index)]->getKeyState() == kKeyMarked) {
                resetKeyMarks(s);
            } else {
                markKey(s);
            }
            rangeAnchor = s;
        } else if (bits & kAlt) {
            showInBrowser(s);
        }
        plugin->engine().setLastPlayedNote(note);
    }
    // Comes after the marks and the browser have been updated, and also runs on release, so the
    // views show the slot of the key used last.
    selectSlot(s);
}

bool OSEditor::slotsSelectable() const {
    return plugin->content().catalogue().categoryCount() > 0;
}

// Turns a slot number into a position in keys, or -1 if the slot has no key or the key has no
// button: slot kUserBankFirst + 4 gives 4. A result of 0 or more therefore promises a button that
// is not null.
int OSEditor::keyIndexOfSlot(int slot) const {
    const int index = slot - kUserBankFirst;
    return index >= 0 && index < layout::kKeyCount && keys[static_cast<std::size_t>(index)] ? index : -1;
}

// With -1 every key is reset, otherwise just the one of slot s. The state is taken from the slot's
// content and not from what the key showed before, so a slot filled while its key was marked comes
// back as filled.
void OSEditor::resetKeyMarks(int s) {
    for (int i = 0; i < layout::kKeyCount; ++i) {
        const int slot = kUserBankFirst + i;
        KeyButton* key = keys[static_cast<std::size_t>(i)];
        if (!key || (s != -1 && s != slot)) {
            continue;
        }
        key->setKeyState(plugin->content().slotSelection(slot).category == -1 ? kKeyEmpty : kKeyFilled);
        key->redraw();
    }
}

// Slots without a key are passed over, which lets keyChanged run through a range without checking
// each one.
void OSEditor::markKey(int s) {
    const int index = keyIndexOfSlot(s);
    if (index >= 0) {
        keys[static_cast<std::size_t>(index)]->setKeyState(kKeyMarked);
        keys[static_cast<std::size_t>(index)]->redraw();
    }
}

// The panel toggles on release, through the tracker, and not at the press. A cancelled press
// changes nothing.
void OSEditor::expandBarPressed() {
    MouseTracker::Steps steps;
    steps.released = [this](MouseTracker& tracker, CDrawContext*) {
        if (tracker.cancelled()) {
            return;
        }
        const std::uint32_t held = getTicks() - tracker.pressTime();
        // A quick click is stretched to the full pause so that the pressed bar can be seen. The
        // test also guards the subtraction: both times are unsigned, and a longer press would wrap
        // round to a huge wait.
        if (held < kSwitchPause) {
            wait(kSwitchPause - held);
        }
        toggleExpanded();
    };
    frame->track(expandBar, kMouseButtonBits, std::move(steps));
}

void OSEditor::toggleExpanded() {
    expanded = !expanded;
    const int height = expanded ? layout::kExpandedHeight : layout::kCollapsedHeight;
    const int barHeight = layout::kExpandBarCollapsed.height();
    // The bar sits at the bottom edge of the window in both states, so it moves to the new height
    // before the frame is resized.
    expandBar->setViewSize(CRect(0, height - barHeight, layout::kWindowWidth, height));
    expandBar->setValue(0.0f);
    expandBar->redraw();
    showLowerPanel(expanded);
    updateRect();
    frame->setSize(layout::kWindowWidth, height);
    if (!frame->getHostResized()) {
        // The window is the new size either way; a host that cannot follow shows it in full when it opens
        // the editor again, as it asks for the size then.
        traceMessage("OSEditor: the host did not resize its window to %d pixels\n", height);
    }
    frame->redraw();
}

// ---- showing a slot

void OSEditor::showSlotSample(int s) {
    const CRect& area = display->getViewSize();
    bool shown = false;
    // The ring is computed from the audio while no restore or slot operation can free or swap it.
    plugin->content().readSlot(s, [&](const SlotSelection&, const LoadedSample* sample) {
        if (!sample) {
            return;
        }
        const std::int32_t length = sample->data ? sample->header.length : 0;
        // A stereo sample's second channel follows the first after its frames and three guard values.
        const std::int16_t* second = sample->header.stereo() ? sample->data + length + 3 : sample->data;
        // For a stereo sample of 1000 frames the second channel starts at index 1003. A mono
        // sample passes the same data twice, so both channels look alike. Without data the length
        // is 0.
        display->setWaveform(sample->data, second, length, area.width() / 2, area.height() / 2);
        shown = true;
    });
    if (shown) {
        display->setStart(plugin->parameter(parameterIndex(s, Start)));
        display->setEnd(plugin->parameter(parameterIndex(s, End)));
    } else {
        display->setWaveform(nullptr, nullptr, 0, area.width() / 2, area.height() / 2);
        display->setStart(0.0f);
        display->setEnd(1.0f);
    }
    display->dropStaticPicture();
    display->setDirty();
    display->redraw();
}

// The one place where the selection changes. Any number outside the slots becomes -1, meaning
// none. Calling it again with the same slot is a full refresh, which other methods use after the
// content has changed.
void OSEditor::selectSlot(int s) {
    if (s < -1 || s >= kSlotCount) {
        s = -1;
    }
    showSlotSample(s);
    // Must be set before the refresh calls below, as they read the slot from this member and not
    // from an argument.
    selectedSlot = s;
    shownAudioRevision = plugin->content().audioRevision();
    // The engine and the content each keep their own note of the selected slot, so both are told
    // on every change.
    plugin->engine().setEditorSelectedSlot(s);
    plugin->content().setShownSlot(s);
    setSlotControlsActive(s >= 0);
    refreshParameterViews();
    refreshStretchFields();
    refreshDisplayFlags();
}

// Covers the controls that act on a slot. The host tempo switch is left out because its parameter
// belongs to no slot and must work without a selection.
void OSEditor::setSlotControlsActive(bool active) {
    std::vector<CView*> controls(paramViews.begin(), paramViews.end());
    for (const RadioGroup& group : radioGroups) {
        for (int i = 0; i < group.getCount(); ++i) {
            controls.push_back(group.member(i));
        }
    }
    controls.insert(controls.end(), {display, tempoEdit, semitoneEdit, centsEdit, buttons[kFormantSwitch],
                                     buttons[kProcessSwitch]});
    for (CView* control : controls) {
        // Parameters without a view of their own leave null entries in the list.
        if (control) {
            control->setActive(active);
        }
    }
}

void OSEditor::refreshParameterViews() {
    // Comes before the early return, since this switch has a value to show even when no slot is
    // selected.
    buttons[kHostTempoSwitch]->setValue(plugin->parameter(kHostTempoParameter) >= 0.5f ? 1.0f : 0.0f);
    if (selectedSlot < 0) {
        // Nothing to show but the display's own grid, which the quantize menu names.
        quantizeMenu->setNormValue(display->getQuantize());
        return;
    }
    for (int p = 0; p < kParamsPerSlot; ++p) {
        const float w = plugin->parameter(parameterIndex(selectedSlot, static_cast<SlotParam>(p)));
        if (CControl* view = paramViews[static_cast<std::size_t>(p)]) {
            view->setValue(w);
        }
        // A group is found by the tag of its first member, which equals the number of the
        // parameter it shows.
        for (RadioGroup& group : radioGroups) {
            if (group.member(0) && group.member(0)->getTag() == p) {
                group.setValue(w);
            }
        }
    }
    // The menu takes a normalised value through its own call, the counterpart of getNormValue in
    // parameterEdit.
    quantizeMenu->setNormValue(plugin->parameter(parameterIndex(selectedSlot, Quant)));
}

// Without a selection the old texts stay, while selectSlot has already made the fields inactive.
void OSEditor::refreshStretchFields() {
    if (selectedSlot < 0) {
        return;
    }
    const SlotSelection selection = plugin->content().slotSelection(selectedSlot);
    char text[64];
    // This may be the host's tempo and not the slot's own. processSettings reads the text back, so
    // the tempo shown is the one applied.
    writeFieldText(layout::kTextFields[layout::kTempoField], shownTempo(selection), text, sizeof text);
    tempoEdit->setText(text);
    writeFieldText(layout::kTextFields[layout::kSemitoneField], selection.transpose, text, sizeof text);
    semitoneEdit->setText(text);
    writeFieldText(layout::kTextFields[layout::kCentsField], selection.fineTune, text, sizeof text);
    centsEdit->setText(text);
    buttons[kFormantSwitch]->setValue(selection.inversePitch ? 1.0f : 0.0f);
}

// Brings the display in line with the slot's parameters. When the slot has no sample, the bar
// count set before stays as it was.
void OSEditor::refreshDisplayFlags() {
    if (selectedSlot < 0) {
        return;
    }
    const auto param = [&](SlotParam p) { return plugin->parameter(parameterIndex(selectedSlot, p)); };
    display->setLock(keepsLength(param(Lock)));
    display->setStart(param(Start));
    display->setEnd(param(End));
    display->setReverse(playsReversed(param(Rever)));
    plugin->content().readSlot(selectedSlot, [&](const SlotSelection& selection, const LoadedSample* sample) {
        if (sample) {
            // The bars the audio in memory holds at the slot's tempo.
            display->setBarCount(
                LoopDisplay::barCountOf(selection.tempo, sample->header.length, sample->header.sampleRate));
        }
    });
    display->setQuantize(param(Quant));
}

// Only keys whose slot holds something change, and a mark on such a key is replaced. Keys of empty
// slots keep their state; resetKeyMarks sets those too.
void OSEditor::refreshKeyStates() {
    for (int i = 0; i < layout::kKeyCount; ++i) {
        KeyButton* key = keys[static_cast<std::size_t>(i)];
        if (key && plugin->content().slotSelection(kUserBankFirst + i).category != -1) {
            key->setKeyState(kKeyFilled);
            key->redraw();
        }
    }
}

void OSEditor::refreshCategoryText() {
    const Catalogue& catalogue = plugin->content().catalogue();
    // The position comes from the content, which holds the browse bank, and not from the editor's
    // own members. Callers therefore change the content first.
    const int c = plugin->content().browseCategory();
    const int u = plugin->content().browseSubCategory();
    if (const CategoryRecord* category = catalogue.category(c)) {
        const SubCategoryRecord* sub = catalogue.subCategory(c, u);
        // The precision limits each name to kNameSize characters, so a name that fills its field
        // without a closing zero is not read past its end. A missing sub-category leaves the part
        // after the slash empty.
        std::snprintf(categoryText, sizeof categoryText, "%.*s / %.*s", kNameSize, category->name, kNameSize,
                      sub ? sub->name : "");
    } else {
        std::snprintf(categoryText, sizeof categoryText, "%s", layout::kNoContentText);
    }
    if (categoryDisplay) {
        categoryDisplay->setDirty();
        categoryDisplay->redraw();
    }
    // The menu checks the browse position: its category and, in that category's menu, the sub-category.
    if (categoryMenu) {
        for (int i = 0; i < categoryMenu->getNbEntries(); ++i) {
            COptionMenu* subMenu = categoryMenu->getSubMenu(i);
            // The tag of a submenu names its category, so the order of the entries does not
            // matter: tag kTagCategoryMenu + 3 is category 3 wherever it stands. An entry without
            // a submenu is never current.
            const bool current = subMenu && subMenu->getTag() - layout::kTagCategoryMenu == c;
            categoryMenu->checkEntry(i, current);
            for (int entry = 0; subMenu && entry < subMenu->getNbEntries(); ++entry) {
                // Entries in the other submenus are written as well, which clears the check left
                // by the previous position.
                subMenu->checkEntry(entry, current && entry == u);
            }
        }
    }
}

} // namespace kuvaro
