// SPDX-License-Identifier: GPL-2.0-or-later
// The lower panel's browser (content list, sample list, category menu, drops on the keyboard), the program
// switches and the process switch that applies the time-stretch settings.
#include "editor/OSEditor.h"

#include "content/ErrorMessage.h"
#include "content/NameOrder.h"
#include "editor/StretchFieldText.h"
#include "editor/controls/BitmapButton.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/FileChooser.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/LoopDisplay.h"
#include "instrument/Instrument.h"
#include "platform/NativeFileDialog.h"
#include "toolkit/CTextEdit.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kuvaro {

namespace {
// A label and a file extension, each closed by a bar. Loading and saving pass the same filter to
// the dialog.
constexpr const char* kProgramFileTypes = "KUVARO programs|fxp|";

// The switch handlers call this last, so that a switch keeps its pressed look through the pause,
// the work or the dialog and comes up afterwards.
void releaseSwitch(CControl* control) {
    control->setValue(0.0f);
    control->redraw();
}

} // namespace

// ---- the lists

std::vector<int> OSEditor::sortedCategories() const {
    const Catalogue& catalogue = plugin->content().catalogue();
    std::vector<int> places;
    // Category numbers may have gaps. Leaving out the ones without a record also means the
    // comparison below can read both names without a null check.
    for (int c = 0; c < kMaxCategories; ++c) {
        if (catalogue.category(c)) {
            places.push_back(c);
        }
    }
    std::sort(places.begin(), places.end(), [&](int a, int b) {
        return nameBefore(catalogue.category(a)->name, catalogue.category(b)->name);
    });
    // These are category numbers in name order, not row numbers: with category 0 named "Pads" and
    // category 1 named "Bass" the result is 1, 0.
    return places;
}

// After sorting, a row no longer tells its category, so each item carries the category number as
// its index. contentListAction reads that index back on a double click.
void OSEditor::showCategories() {
    const Catalogue& catalogue = plugin->content().catalogue();
    contentList->clearItems();
    for (int c : sortedCategories()) {
        contentList->addItem(catalogue.category(c)->name, static_cast<std::uint8_t>(c), kItemCategory);
    }
    contentList->setMode(kItemCategory);
    // The row and scroll position were stored by the last single click in this mode, so coming
    // back from the sub-categories returns to the same place.
    contentList->setSelection(categoryRow, categoryScroll);
}

// Reads subCategoryRow and subCategoryScroll, so a caller sets them first. A category number
// without a record gives an empty list, but the mode still changes and the back switch still
// works.
void OSEditor::showSubCategories(int c) {
    const Catalogue& catalogue = plugin->content().catalogue();
    contentList->clearItems();
    if (const CategoryRecord* category = catalogue.category(c)) {
        for (int u = 0; u < category->subCategoryCount; ++u) {
            if (const SubCategoryRecord* sub = catalogue.subCategory(c, u)) {
                contentList->addItem(sub->name, static_cast<std::uint8_t>(u), kItemSubCategory);
            }
        }
    }
    contentList->setMode(kItemSubCategory);
    contentList->setSelection(subCategoryRow, subCategoryScroll);
    // A chosen row out of sight scrolls into view.
    if (subCategoryRow >= 0) {
        contentList->select(subCategoryRow);
    }
}

// Callers set sampleRow before the call, because the refilled list takes its selection from it. A
// negative category or sub-category, or one without a record, leaves the list empty.
void OSEditor::showSamples(int c, int u) {
    const Catalogue& catalogue = plugin->content().catalogue();
    sampleList->clearItems();
    if (c >= 0 && u >= 0) {
        if (const SubCategoryRecord* sub = catalogue.subCategory(c, u)) {
            for (int i = 0; i < sub->sampleCount; ++i) {
                if (const SampleRecord* sample = catalogue.sample(c, u, i)) {
                    sampleList->addItem(sample->name, static_cast<std::uint8_t>(i), kItemSample);
                }
            }
        }
    }
    sampleList->setMode(kItemSample);
    sampleList->setSelection(sampleRow, 0);
    keyLitShown.fill(false);
}

// The list serves two levels, and the mode tells which pair of row and scroll position a single
// click stores. A double click goes by the kind of the item itself and does nothing when the row
// holds no item.
void OSEditor::contentListAction() {
    const int row = contentList->getSelected();
    const ListItem* item = contentList->getItem(row);
    switch (contentList->getClickKind()) {
    case BrowserList::kClickSelect:
        if (contentList->getMode() == kItemCategory) {
            categoryScroll = contentList->getFirstVisible();
            categoryRow = row;
        } else {
            subCategoryScroll = contentList->getFirstVisible();
            subCategoryRow = row;
        }
        break;
    case BrowserList::kClickDouble:
        if (!item) {
            break;
        }
        if (item->kind == kItemCategory) {
            browseCategory = item->index;
            // The stored row and scroll position belong to the category shown before, and
            // sampleRow to its samples. They are reset before showSubCategories, which would
            // otherwise select an old row in the new list.
            subCategoryScroll = 0;
            subCategoryRow = -1;
            sampleRow = -1;
            showSubCategories(browseCategory);
        } else if (item->kind == kItemSubCategory) {
            browseSubCategory = item->index;
            // The browse bank takes its new content before the list and the slot views are
            // refreshed, since selectSlot reads the slots back from the content.
            plugin->content().selectSubCategory(browseCategory, browseSubCategory);
            // The selection stays: the selected slot shows what it holds now (a browse-bank slot the new
            // sub-category's sample), and its row is the one chosen in the new list.
            sampleRow = selectedSlot >= 0 && selectedSlot < kBankSize ? selectedSlot : -1;
            showSamples(browseCategory, browseSubCategory);
            // The slot number is unchanged, but the call is needed: it reads the waveform, the
            // parameters and the stretch fields again. With -1 it shows the empty state.
            selectSlot(selectedSlot);
            refreshCategoryText();
        }
        break;
    default:
        break;
    }
}

// A row of the sample list is also a slot number of the browse bank, so row r plays note
// kFirstSlotNote + r. Rows outside 0 to kBankSize - 1 are ignored.
void OSEditor::sampleListAction() {
    const int r = sampleList->getSelected();
    if (r < 0 || r >= kBankSize) {
        return;
    }
    const int note = kFirstSlotNote + r;
    switch (sampleList->getClickKind()) {
    case BrowserList::kClickSelect:
        sampleRow = r;
        plugin->engine().setLastPlayedNote(note);
        selectSlot(r);
        // With the marks gone, the edit set is just the clicked sample's slot, unless a modifier
        // asks for all slots.
        resetKeyMarks(-1);
        break;
    case BrowserList::kClickIcon:
        // The preview sounds until the list reports the press's release.
        plugin->engine().keyboardNote(note, 1.0f);
        // The note is remembered so that the release ends the note that was started, even if
        // another row is selected by then. The value -1 means that no preview sounds.
        previewNote = note;
        break;
    case BrowserList::kClickIconReleased:
        if (previewNote >= 0) {
            plugin->engine().keyboardNote(previewNote, 0.0f);
            previewNote = -1;
        }
        break;
    case BrowserList::kClickDouble:
        // The copy goes to the first user slot whose category is -1, which marks an empty slot.
        // The inner break ends the search after one copy; when no slot is empty, nothing is
        // placed.
        for (int k = kUserBankFirst; k < kUserBankFirst + layout::kKeyCount; ++k) {
            if (plugin->content().slotSelection(k).category == -1) {
                placeSlotCopy(k, r);
                if (KeyButton* key = keys[static_cast<std::size_t>(k - kUserBankFirst)]) {
                    key->setKeyState(kKeyFilled);
                    key->redraw();
                }
                break;
            }
        }
        break;
    default:
        break;
    }
}

void OSEditor::backToCategories(CControl* control) {
    control->redraw();
    // The pause lets the pressed switch be seen before the list changes. If the categories are
    // already shown, pressing the switch has no other effect.
    wait(kSwitchPause);
    if (contentList->getMode() == kItemSubCategory) {
        showCategories();
    }
    releaseSwitch(control);
}

// The tag of the menu gives the category and its value gives the entry: tag kTagCategoryMenu + 2
// with value 5.0 chooses sub-category 5 of category 2.
void OSEditor::categoryMenuChoice(int tag, float value) {
    const int p = tag - layout::kTagCategoryMenu;
    const int u = static_cast<int>(value);
    plugin->content().selectSubCategory(p, u);
    browseCategory = p;
    browseSubCategory = u;
    subCategoryRow = u;
    showSubCategories(p);
    // The row chosen in the former list means nothing here, so the new one opens without a
    // selection.
    sampleRow = -1;
    showSamples(p, u);
    refreshCategoryText();
}

// Moves both lists to the place a slot's sample came from. keyChanged calls it for a key pressed
// with Alt and selects the slot afterwards.
void OSEditor::showInBrowser(int slot) {
    const SlotSelection selection = plugin->content().slotSelection(slot);
    // A selection from other content names nothing here: choosing it would only empty the browse bank.
    if (!plugin->content().catalogue().sample(selection.category, selection.subCategory, selection.sample)) {
        return;
    }
    const int c = selection.category;
    const int u = selection.subCategory;
    plugin->content().selectSubCategory(c, u);
    browseCategory = c;
    browseSubCategory = u;
    subCategoryRow = u;
    showSubCategories(c);
    sampleRow = selection.sample;
    showSamples(c, u);
    refreshCategoryText();
}

// ---- drops on the keyboard

void OSEditor::placeSample(int slot, int category, int subCategory, int sample) {
    plugin->content().placeSample(slot, category, subCategory, sample);
}

void OSEditor::placeSlotCopy(int slot, int from) {
    plugin->content().placeSlotCopy(slot, from);
}

// A sub-category that does not exist counts as having no samples, so callers need no check of
// their own.
int OSEditor::sampleCount(int category, int subCategory) const {
    const SubCategoryRecord* sub = plugin->content().catalogue().subCategory(category, subCategory);
    return sub ? sub->sampleCount : 0;
}

// ---- the program switches and the process switch

void OSEditor::newUserBank(CControl* control) {
    control->redraw();
    plugin->content().clearUserBank();
    // The selected slot may have been one of those just cleared. Selecting none empties the
    // display and makes the slot controls inactive.
    selectSlot(-1);
    for (KeyButton* key : keys) {
        key->setKeyState(kKeyEmpty);
        key->redraw();
    }
    wait(kSwitchPause);
    releaseSwitch(control);
}

// Applies the three text fields and the formant switch to the whole edit set in one call, so every
// slot in it gets the same tempo, transposition and fine tuning.
void OSEditor::processSettings(CControl* control, int bits) {
    // The right button is the one-handed way to ask for the finer engine.
    const bool finer = (bits & (kControl | kRButton)) != 0;
    control->redraw();
    wait(kSwitchPause);
    char text[CTextEdit::maxLength + 1];
    tempoEdit->getText(text);
    const float tempo = fieldValue(layout::kTextFields[layout::kTempoField], text);
    semitoneEdit->getText(text);
    // The cast drops the fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2.
    const int transpose = static_cast<int>(fieldValue(layout::kTextFields[layout::kSemitoneField], text));
    centsEdit->getText(text);
    const int fineTune = static_cast<int>(fieldValue(layout::kTextFields[layout::kCentsField], text));
    const bool inversePitch = buttons[kFormantSwitch]->getValue() >= 0.5f;

    // The same bits choose the slots: Alt or the Apple key takes all of them, otherwise it is the
    // marked keys and the selected slot.
    computeEditSet(bits);
    std::vector<int> slots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (editSet[static_cast<std::size_t>(slot)]) {
            slots.push_back(slot);
        }
    }
    plugin->content().retuneSlots(slots, tempo, transpose, fineTune, finer ? 3 : 1, inversePitch);
    // The views still show the audio and values from before the retune, so the slot is selected
    // again to read them anew.
    if (selectedSlot >= 0) {
        selectSlot(selectedSlot);
    }
    releaseSwitch(control);
}

void OSEditor::hostTempoSwitched(CControl* control) {
    // A click is a whole gesture: the host records one edit of the switch.
    const float value = control->getValue() >= 0.5f ? 1.0f : 0.0f;
    // The value written between begin and end is exactly 0 or 1, whatever the control holds.
    hostBeginEdit(kHostTempoParameter);
    plugin->automate(kHostTempoParameter, value);
    hostEndEdit(kHostTempoParameter);
}

// The host's tempo is shown when the switch is on, the host reports a tempo above zero and the
// slot is not empty. With the switch on, a host at 128 and a slot at 120, the field shows 128; if
// the host reports 0, it shows 120.
float OSEditor::shownTempo(const SlotSelection& selection) const {
    const float host = plugin->followedHostTempo();
    const bool follows =
        plugin->parameter(kHostTempoParameter) >= 0.5f && host > 0.0f && selection.category != -1;
    return follows ? host : selection.tempo;
}

void OSEditor::loadProgram(CControl* control) {
    control->redraw();
    runProgramDialog(false);
    releaseSwitch(control);
}

void OSEditor::saveProgram(CControl* control) {
    control->redraw();
    runProgramDialog(true);
    releaseSwitch(control);
}

void OSEditor::runProgramDialog(bool save) {
    char path[kFolderTextSize * 4] = {};
    // Three outcomes: kNoDialog falls back to the editor's own chooser, a positive result means
    // that path holds a file, and anything else ends without action.
    const int chosen = plugin->programFileDialog().run(
        path, sizeof path, save ? "Save program" : "Load program", kProgramFileTypes, save, false);
    if (chosen == FileDialog::kNoDialog) {
        openFileChooser(save);
    } else if (chosen > 0) {
        programFileChosen(path, save);
    }
}

void OSEditor::openFileChooser(bool save) {
    if (!frame) {
        return;
    }
    // Where the last program file was, else the user's home folder.
    std::string folder = plugin->programFileDialog().folder();
    if (folder.empty()) {
        // HOME may be unset or empty; both cases start at the root folder.
        const char* home = std::getenv("HOME");
        folder = home && *home ? home : "/";
    }
    const int height = expanded ? layout::kExpandedHeight : layout::kCollapsedHeight;
    // The chooser spans the window at its present height. Its path limit leaves room for the
    // closing zero in a buffer as large as the one in runProgramDialog. The callback holds this,
    // so the editor must still exist when a file is chosen.
    auto* chooser =
        new FileChooser(CRect(0, 0, layout::kWindowWidth, height), save ? "Save program" : "Load program",
                        folder, ".fxp", save, std::min(maxPathLength(), kFolderTextSize * 4 - 1),
                        [this, save](const std::string& path) { programFileChosen(path, save); });
    chooser->show(*frame);
}

// Both the native dialog and the chooser end here. The folder is stored before the file is read or
// written, so the next dialog starts there even if this attempt fails.
void OSEditor::programFileChosen(const std::string& path, bool save) {
    const char* cut = lastPathSeparator(path.c_str());
    if (cut) {
        // The separator itself is cut off: "/music/sets/a.fxp" stores "/music/sets". A path
        // without a separator leaves the stored folder alone.
        plugin->programFileDialog().setFolder(
            path.substr(0, static_cast<std::size_t>(cut - path.c_str())).c_str());
    }
    if (save ? !plugin->saveProgramFile(path.c_str()) : !plugin->loadProgramFile(path.c_str())) {
        if (save) {
            showError(errorBox, "Save program", "The program could not be written to %s.", path.c_str());
        } else {
            showError(errorBox, "Load program",
                      "%s is not a KUVARO program file, or it is damaged. Nothing was loaded.", path.c_str());
        }
    }
}

} // namespace kuvaro
