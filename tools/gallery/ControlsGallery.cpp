// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/gallery/ControlsGallery.h"

#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/SampleAudio.h"
#include "editor/EditorLayout.h"
#include "editor/controls/BitmapButton.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/Fader.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "editor/controls/LayoutControls.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/CTextEdit.h"

#include <cstdio>
#include <cstring>

namespace kuvaro {

namespace {

// A line of white text on the sheet.
class Caption : public CView {
public:
    // The characters are copied into the member string, so the caller's pointer need not outlive
    // this call.
    Caption(const CRect& size, const char* text) : CView(size), text(text) {}
    void draw(CDrawContext* context) override {
        context->setFont(kNormalFont, 12);
        context->setFontColor(kWhiteCColor);
        context->drawString(text.c_str(), size, false, kLeftText);
        // This override does not call the base class's draw, so it clears the dirty mark itself.
        setDirty(false);
    }

private:
    std::string text;
};

// The displays' sample: the first of "Drums / Breakbeat" in the demo library, else the first there is.
const SampleRecord* findSample(const Catalogue& catalogue) {
    // The fallback, which stays null when the catalogue has no sample at the head of a
    // sub-category.
    const SampleRecord* first = nullptr;
    for (int c = 0; c < kMaxCategories; ++c) {
        const CategoryRecord* category = catalogue.category(c);
        // Testing category in the loop condition passes over a missing category without ending the
        // outer scan, so a gap in the numbering does not hide later categories.
        for (int u = 0; category && u < category->subCategoryCount; ++u) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, u);
            const SampleRecord* sample = sub ? catalogue.sample(c, u, 0) : nullptr;
            if (!sample) {
                continue;
            }
            // Both names must match exactly, including case. A match returns at once, even when a
            // fallback was found earlier.
            if (std::strcmp(category->name, "Drums") == 0 && std::strcmp(sub->name, "Breakbeat") == 0) {
                return sample;
            }
            // Keeps the earliest sample met; later ones do not replace it.
            first = first ? first : sample;
        }
    }
    return first;
}

} // namespace

// Does the reading once, here: finds a record, loads its audio and copies what the displays need
// into members, because the catalogue and the content file are local to this constructor. An early
// return leaves audio empty, which is what hasSample() reports, and leaves bars at its default of
// 1.
ControlsGallery::ControlsGallery(const std::string& contentFile) {
    // Set before the early returns, so the sheet has its size even when there is no sample to
    // show.
    rect = CRect(0, 0, kWidth, kHeight);
    Catalogue catalogue;
    if (!catalogue.readContentDirectory(contentFile.c_str())) {
        return;
    }
    const SampleRecord* record = findSample(catalogue);
    ContentFile file(contentFile.c_str());
    if (!record || !file.isOpen()) {
        return;
    }
    LoadedSample entry{};
    entry.header = *record;
    readSampleAudio(file, entry);
    // A null block means no audio was loaded; the members then keep their defaults.
    if (entry.block) {
        frames = record->length;
        stereo = record->stereo();
        // A channel takes frames + 3 values because of its guards: a stereo sample of 1000 frames
        // copies 2 * 1003 = 2006 values. The copy must come before freeSampleAudio below.
        audio.assign(entry.block, entry.block + (frames + 3) * record->channels());
        bars = LoopDisplay::barCountOf(record->tempo, frames, record->sampleRate);
    }
    freeSampleAudio(entry);
}

// close() leaves frame null, so the delete in it does nothing if the sheet was already closed.
ControlsGallery::~ControlsGallery() {
    close();
}

// Builds the sheet in a fixed order: artwork, frame, views, then one redraw and present. The views
// take their pictures from the bitmap set, so it has to be loaded before they are made.
bool ControlsGallery::open(void* parentWindow) {
    AEffGUIEditor::open(parentWindow);
    bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour);
    frame = new CFrame(CRect(0, 0, kWidth, kHeight), parentWindow, this);
    addDisplays();
    // The upper panel is 240 wide, so it ends at x = 250 and leaves 20 pixels before the lower
    // panel at 270.
    addUpperPanel({10, 340});
    addLowerPanel({270, 340});
    frame->redraw();
    frame->present();
    return true;
}

// Undoes open() in reverse: the frame goes before the bitmaps, since its views were built on them.
void ControlsGallery::close() {
    delete frame;
    frame = nullptr;
    bitmaps.release();
    AEffGUIEditor::close();
}

void ControlsGallery::addCaption(CPoint at, const char* text) {
    // The width of 280 stays below the 290-pixel step between the displays, so neighbouring
    // captions do not overlap.
    frame->addView(new Caption(CRect(at, 280, 18), text));
}

// The panels call this before adding their controls, so that the controls are drawn over the
// backdrop.
void ControlsGallery::addBackdrop(const CRect& area, CPoint at) {
    auto* backdrop = new CView(CRect(at, area.width(), area.height()));
    backdrop->setBackground(bitmaps[layout::kFrameBackground]);
    // Shifts the full background picture under the small view: for an area starting at (10, 60),
    // picture pixel (10, 60) appears in the view's top left corner.
    backdrop->setBackOffset(area.topLeft());
    frame->addView(backdrop);
}

// Lays out four columns at x = 10, 300, 590 and 880, each a caption with a display below it. The
// displays have no listener.
void ControlsGallery::addDisplays() {
    struct State {
        const char* caption;
        // Start and end are fractions of a turn. A start greater than the end, as in 0.75 to 0.25,
        // makes a loop that runs through the top.
        float start;
        float end;
        float quantize; // the parameter's value: 1/8 is 4/6
        // A fraction of a turn; the two states that are not playing use -1.
        float position;
        bool reverse;
        float bars; // 0: the sample's own
    };
    const State states[] = {
        {"Loop through the top, grid 1/8", 0.75f, 0.25f, 4.0f / 6.0f, -1.0f, false, 0.0f},
        {"Playing forwards", 0.125f, 0.625f, 3.0f / 6.0f, 0.45f, false, 0.0f},
        {"Playing in reverse", 0.125f, 0.625f, 3.0f / 6.0f, 0.45f, true, 0.0f},
        {"Grid 1/2 of one bar", 0.0f, 0.5f, 2.0f / 6.0f, -1.0f, false, 1.0f},
    };
    // Only the size of this rectangle is used. The display's tag must be in the layout table,
    // since the result is dereferenced directly.
    const CRect place = layout::viewLayout(layout::kTagDisplay)->rect;
    // Skips the guard value in front of the first channel.
    const std::int16_t* first = audio.empty() ? nullptr : audio.data() + 1;
    // Steps one whole channel on. With 1000 frames, the first channel's frame 0 is at index 1 and
    // the second's at 1 + 1003 = 1004, just past its own guard at 1003. A mono sample gives the
    // same pointer twice.
    const std::int16_t* second = first && stereo ? first + frames + 3 : first;
    for (int i = 0; i < 4; ++i) {
        const State& state = states[i];
        const CPoint at(10 + 290 * i, 30);
        addCaption({at.x, 8}, state.caption);
        auto* display = new LoopDisplay(CRect(at, place.width(), place.height()), nullptr,
                                        layout::kTagDisplay, layout::kDisplay, bitmaps);
        // The pointers lead into the audio member, which is not changed after the constructor.
        // Without a sample they are null and the length is 0.
        display->setWaveform(first, second, first ? frames : 0, place.width() / 2, place.height() / 2);
        display->setBarCount(state.bars > 0.0f ? state.bars : bars);
        display->setQuantize(state.quantize);
        display->setStart(state.start);
        display->setEnd(state.end);
        display->setReverse(state.reverse);
        display->setPlayPosition(state.position);
        frame->addView(display);
    }
}

void ControlsGallery::addUpperPanel(CPoint at) {
    // The envelope, filter, time-stretch and playback areas of the window.
    const CRect area(10, 60, 240, 300);
    // The shift from window to sheet coordinates, with 20 pixels left for the caption. For at =
    // (10, 340) it is (0, 300), so a control at window y = 100 lands at 400.
    const CPoint by(at.x - area.left, at.y + 20 - area.top);
    addCaption(at, "Faders, switches, menus, fields");
    addBackdrop(area, {at.x, at.y + 20});

    // Indexed in step with layout::kFaders, so this needs at least kFaderCount values.
    const float faderValues[] = {1.0f, 0.35f, 0.1f, 0.6f, 0.8f};
    for (int i = 0; i < layout::kFaderCount; ++i) {
        Fader* fader = makeLayoutFader(layout::kFaders[i], nullptr, bitmaps, by);
        fader->setValue(faderValues[i]);
        frame->addView(fader);
    }
    // Filter on, loop on, one shot off, reverse on, lock off, process lit, formants off, host tempo on.
    const float switchValues[] = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    addSwitches(layout::Panel::upper, by, switchValues);
    const int menuChoices[] = {6, 2, 1};
    // The menu constants index both the layout table and menuChoices, so this range has to stay
    // within 0 to 2.
    for (int i = layout::kQuantizeMenu; i <= layout::kSlopeMenu; ++i) {
        MenuField* menu = makeLayoutMenu(layout::kMenus[i], nullptr, bitmaps, by);
        menu->setCurrent(menuChoices[i]);
        frame->addView(menu);
    }
    const char* texts[] = {"98.50", "-3", "25"};
    for (int i = 0; i < 3; ++i) {
        CTextEdit* field = makeLayoutTextField(layout::kTextFields[i], nullptr, bitmaps, by);
        field->setText(texts[i]);
        frame->addView(field);
    }
}

void ControlsGallery::addSwitches(layout::Panel panel, CPoint by, const float* values) {
    // i walks the whole switch table while shown counts only this panel's switches, so values has
    // no gaps. If entries 0, 1 and 3 belong to the panel and 2 does not, they take values[0],
    // values[1] and values[2]. The caller must supply one value for each switch of the panel.
    for (int i = 0, shown = 0; i < layout::kSwitchCount; ++i) {
        const layout::SwitchLayout& settings = layout::kSwitches[i];
        if (settings.panel == panel) {
            BitmapButton* button = makeLayoutSwitch(settings, nullptr, bitmaps, by);
            button->setValue(values[shown++]);
            frame->addView(button);
        }
    }
}

void ControlsGallery::addLowerPanel(CPoint at) {
    // The lower panel without the expand bar.
    const CRect area(0, layout::kCollapsedHeight - 32, layout::kWindowWidth, layout::kExpandBarExpanded.top);
    // Moves the top left corner of area to (at.x, at.y + 20), just below the caption.
    const CPoint by(at.x - area.left, at.y + 20 - area.top);
    addCaption(at, "Lists, keyboard, program switches");
    addBackdrop(area, {at.x, at.y + 20});

    static const char* const kCategoryNames[] = {"Ambient", "Bass", "Drums",      "FX",    "Guitars",
                                                 "Keys",    "Pads", "Percussion", "Synth", "Vocals"};
    static const char* const kSampleNames[] = {
        "Big Beat 115bpm", "Breakbeat 130bpm",   "Jungle Break 160bpm", "Nu Break 136bpm",
        "Funk Kit 96bpm",  "Funk Kit B 100bpm",  "Ghost Notes 104bpm",  "Tight Funk 108bpm",
        "Boom Bap 90bpm",  "Dusty Groove 88bpm", "Lazy Beat 84bpm",     "Trap Beat 140bpm"};
    // The names are completed before either list gets a pointer to them: a later emplace_back
    // could reallocate the vector and move the fields.
    names.clear();
    for (const char* name : kCategoryNames) {
        names.emplace_back();
        std::snprintf(names.back().data(), names.back().size(), "%s", name);
    }
    for (const char* name : kSampleNames) {
        names.emplace_back();
        // A field holds 23 characters and the terminator, and longer text would be cut. The
        // longest name here, "Jungle Break 160bpm", has 19.
        std::snprintf(names.back().data(), names.back().size(), "%s", name);
    }
    for (int which : {layout::kContentList, layout::kSampleList}) {
        BrowserList* list = makeLayoutList(which, nullptr, bitmaps, by);
        if (which == layout::kContentList) {
            for (int i = 0; i < 10; ++i) {
                list->addItem(names[static_cast<std::size_t>(i)].data(), static_cast<std::uint8_t>(i),
                              kItemCategory);
            }
            list->setSelection(7, 4); // chosen and scrolled to it
        } else {
            for (int i = 0; i < 12; ++i) {
                // Sample names follow the ten category names, so row 4, "Funk Kit 96bpm", is
                // names[14]. The playing row is 7, apart from the selected row 4, so the two looks
                // can be told apart.
                list->addItem(names[static_cast<std::size_t>(10 + i)].data(), static_cast<std::uint8_t>(i),
                              i == 7 ? kItemSamplePlaying : kItemSample);
            }
            list->setSelection(4, 0);
        }
        frame->addView(list);
    }

    const LayoutKeyboard keyboard = makeLayoutKeyboard(nullptr, bitmaps, by);
    // The keyboard's view goes in before its keys, so that the keys are drawn over it.
    frame->addView(keyboard.view);
    for (int i = 0; i < layout::kKeyCount; ++i) {
        KeyButton* key = keyboard.keys[static_cast<std::size_t>(i)];
        // Filled from key 0, two marked, one white and one black key pressed.
        key->setKeyState(i < 5 ? kKeyFilled : i == 7 || i == 9 ? kKeyMarked : kKeyEmpty);
        // Key 2 is also filled and key 6 is empty, so the pressed look appears with both.
        key->setValue(i == 2 || i == 6 ? 1.0f : 0.0f);
        frame->addView(key);
    }

    // The back, new, load and save switches off, follow on.
    const float switchValues[] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    addSwitches(layout::Panel::lower, by, switchValues);
    MenuField* menu = makeLayoutMenu(layout::kMenus[layout::kOutputMenu], nullptr, bitmaps, by);
    menu->setCurrent(2);
    frame->addView(menu);
}

} // namespace kuvaro
