// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in's editor: a window 535 pixels wide of bitmap graphics, 394 pixels high, or 579 with its lower
// panel (keyboard, browser lists, program switches) expanded. The plug-in makes one in its constructor and
// deletes it with itself; the host opens and closes the window any number of times in between, so what must
// outlive a closed window lives here or in the plug-in. It is also the listener of every control: each user
// action comes in through valueChanged.
//
// The work is split by concern: OSEditor.cpp the life cycle, the idle cycle and updateScreen;
// OSEditorLayout.cpp the window built from editor/EditorLayout.h; OSEditorEvents.cpp the dispatch, the edit
// set, parameter edits, keys, the expand bar and the refresh operations; OSEditorBrowser.cpp the browser,
// the time-stretch settings and program files.
//
// Threads: everything is CT (the host's user-interface thread) except setParameter and setWaitCursor, which
// any thread may call.
#pragma once

#include "content/ErrorMessage.h"
#include "editor/EditorLayout.h"
#include "editor/controls/KeyboardHooks.h"
#include "editor/controls/RadioGroup.h"
#include "instrument/InstrumentEditor.h"
#include "platform/ThreadIdentity.h"
#include "toolkit/AEffGUIEditor.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CControl.h"
#include "toolkit/ViewGroup.h"
#include "toolkit/WindowBackend.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AboutSplash;
class BitmapButton;
class BrowserList;
class COnOffButton;
class COptionMenu;
class CParamDisplay;
class CTextEdit;
class Fader;
class KeyButton;
class KeyboardView;
class LoopDisplay;
class MenuField;

namespace kuvaro {

class Instrument;

class OSEditor : public AEffGUIEditor, public CControlListener, public InstrumentEditor {
public:
    static constexpr int kAboutCount = 3;
    static constexpr int kRadioGroupCount = 4;
    // The loop / one-shot switches.
    static constexpr int kPlayModeGroup = 0;
    // Switches read when they are needed, by their place in `buttons`.
    static constexpr int kFollowSwitch = layout::switchIndex(layout::kTagFollow);
    static constexpr int kFormantSwitch = layout::switchIndex(layout::kTagFormant);
    static constexpr int kProcessSwitch = layout::switchIndex(layout::kTagProcess);
    static constexpr int kHostTempoSwitch = layout::switchIndex(layout::kTagHostTempo);
    // How long a switch that acts at once stays lit, and the pause before the expand bar acts.
    static constexpr std::uint32_t kSwitchPause = 150;

    explicit OSEditor(Instrument* plugin);
    ~OSEditor() override;

    // The instrument's view of the editor (instrument/InstrumentEditor.h), for the format adapters.
    void windowSize(int& width, int& height) const override;
    bool openWindow(void* parentWindow) override { return open(parentWindow); }
    void closeWindow() override { close(); }
    bool windowOpen() const override { return isWindowOpen(); }
    void idleWindow() override { idle(); }
    bool wheel(float distance) override { return onWheel(distance); }
    void setScale(double factor) override { setHostScale(factor); }
    // Any thread: posts an update, and tells the open window (setParameter).
    void parameterChanged(std::int32_t index, float value) override;

    // The window as a child of `parentWindow` (an X11 window id on Linux; null gives a headless frame).
    bool open(void* parentWindow) override;
    void close() override;
    // The idle cycle: mirrors playback (lit sample rows, follow, play position, markers moved by
    // controllers, the activity light) and redraws everything after a restored state.
    void idle() override;
    // The host's key presses are refused, but for Escape while a menu is open; text fields get their keys
    // from the window system.
    bool onKeyDown(CKeyCode& key) override;

    // Any thread: a parameter changed (through parameterChanged); posts an update while the window is open.
    void setParameter(std::int32_t index, float value);
    // Any thread: the wait cursor (1) around sample loading, the normal one (0) after. Only the thread the
    // window runs on touches the window; elsewhere nothing happens.
    void setWaitCursor(int kind) override;

    void valueChanged(CDrawContext* context, CControl* control) override;

    // A fader's edit gesture opens one host gesture for every parameter its edits write (the edit set's
    // slots), and closes them all.
    void beginEdit(std::int32_t tag) override;
    void endEdit(std::int32_t tag) override;
    // The window's new size goes to the host (InstrumentHost::resizeWindow).
    bool sizeWindow(int width, int height) override;

    // Reads every view again from the selected slot, the browse position and the user bank.
    void updateScreen();
    // Shows slot `s` (or none for -1) on the display and in the parameter views.
    void selectSlot(int s);
    void refreshParameterViews();
    void refreshStretchFields();
    void refreshDisplayFlags();
    void refreshKeyStates();
    void refreshCategoryText();
    // For s = -1 every key, else the key of user-bank slot s: filled or empty by its slot, unmarked.
    void resetKeyMarks(int s);
    void markKey(int s);
    // Which slots an edit changes: with Alt or the command key all 48, else the marked keys' slots and the
    // selected slot. `buttons` are the CButton bits of the edit.
    const std::array<bool, kSlotCount>& computeEditSet(int buttons);

    // ---- the scale (OSEditorScale.cpp). The window is drawn at 100, 150 or 200 %: the host's scale where
    // it tells one, else the system's (the screen's resolution), else the user's choice from the settings.
    // A change takes effect at once when the window is closed, else at the next idle that no gesture is in
    // progress at: the window is then built again at the new size and the host asked to follow.
    // The host's scale factor (1.0 is 100 %); any other value than the supported steps is taken as the
    // nearest step, with a trace line; 0, a negative value or NaN as 100 %. Any thread: called on another
    // thread than an open window's, it takes effect at that window's next idle.
    void setHostScale(double factor);
    // The system's scale in percent (0: unknown), as the window system reports it.
    void systemScaleChanged(int percent) override;
    // The user's choice, kept in the settings store (100, 150 or 200; other values as the nearest step).
    void setUserScale(int percent);
    // The scale the window is (or will be) drawn at.
    DrawScale getScale() const { return scale; }

    // Where the editor's messages go (a program file that cannot be loaded or saved); the platform's error
    // box by default.
    void setErrorBox(const ErrorBox& box) { errorBox = box; }

    // What the window shows, for the plug-in and for tests.
    bool isWindowOpen() const { return isOpen.load(std::memory_order_relaxed); }
    bool isExpanded() const { return expanded; }
    bool isLowerPanelShown() const { return panelShown; }
    int getSelectedSlot() const { return selectedSlot; }
    const char* getCategoryText() const { return categoryText; }

private:
    // ---- life cycle (OSEditor.cpp)
    void showLowerPanel(bool shown);
    void destroyLowerPanel();
    // close, which with `keepWindow` keeps the native window for the next open (keptWindow).
    void closeFrame(bool keepWindow);
    // The idle cycle's steps after the base idle.
    void lightSampleRows();
    void followLastNote();
    void showPlayPosition(std::uint32_t now);
    void showActivity();
    void refreshAfterRestore();
    // The tempo field, again when the host's tempo the slots follow changed or they stopped following it.
    void showHostTempo();

    // ---- the scale (OSEditorScale.cpp)
    // The scale that the host's, the system's and the user's choices give.
    DrawScale chosenScale() const;
    // Builds the window again at the chosen scale when it differs and no gesture is in progress.
    void applyScale();
    // The rectangle the host asks for: the window's size in its pixels.
    void updateRect();
    // The scale menu: attached with an empty rectangle (never drawn, never hit) and opened at the pointer by
    // a right-click on an about area, which then hides its artwork again.
    void createScaleMenu();
    void offerScaleMenu(CControl* about);
    // Stores the chosen scale; the window follows at the next idle, out of the menu's event.
    void scaleChosen();
    void storeUserScale();

    // ---- the window from the layout (OSEditorLayout.cpp)
    void createViews();
    void createDisplay(const layout::ViewLayout& view);
    void createSwitch(const layout::ViewLayout& view);
    void createMenu(const layout::ViewLayout& view);
    void createFader(const layout::ViewLayout& view);
    void createTextField(const layout::ViewLayout& view);
    void createList(const layout::ViewLayout& view);
    void createCategoryDisplay(const layout::ViewLayout& view);
    void createCategoryMenu(const layout::ViewLayout& view);
    void createActivityLight(const layout::ViewLayout& view);
    void createKeyboard(const layout::ViewLayout& view);
    void createExpandBar(const layout::ViewLayout& view);
    void createAbout(const layout::ViewLayout& view);
    // Upper-panel views go into the frame at once; lower-panel ones wait for the panel.
    void place(CView* view, bool lowerPanel);
    void fillCategoryMenu();
    KeyboardHooks keyboardHooks();

    // ---- dispatch and edits (OSEditorEvents.cpp)
    void parameterEdit(CControl* control, int tag, int buttons);
    void markersMoved(int buttons);
    void keyChanged(CControl* key, int buttons);
    // The expand bar acts at its release, no sooner than kSwitchPause after the press.
    void expandBarPressed();
    void toggleExpanded();
    // Writes `value` to parameter `param` of every slot of the edit set.
    void writeEditSet(int param, float value, int buttons);
    void showSlotSample(int s);
    // The controls that edit the selected slot take input and look it, or neither (no slot selected).
    void setSlotControlsActive(bool active);
    // Whether a slot can be selected: the library names something.
    bool slotsSelectable() const;
    int keyIndexOfSlot(int slot) const;
    // The host's edit gesture on parameter `index` (InstrumentHost::beginEdit, endEdit).
    void hostBeginEdit(std::int32_t index);
    void hostEndEdit(std::int32_t index);

    // ---- browser, time-stretch settings and program files (OSEditorBrowser.cpp)
    // The catalogue's category places, sorted by name as the lists and the menu show them.
    std::vector<int> sortedCategories() const;
    void showCategories();
    void showSubCategories(int c);
    void showSamples(int c, int u);
    void contentListAction();
    void sampleListAction();
    void backToCategories(CControl* control);
    void categoryMenuChoice(int tag, float value);
    void newUserBank(CControl* control);
    void processSettings(CControl* control, int buttons);
    // The Host tempo switch: the parameter written as one host gesture.
    void hostTempoSwitched(CControl* control);
    // The tempo the selected slot plays at: the host's where the slots follow it, else its own.
    float shownTempo(const SlotSelection& selection) const;
    void loadProgram(CControl* control);
    void saveProgram(CControl* control);
    // The host's or the system's file dialog, else the editor's own chooser.
    void runProgramDialog(bool save);
    // Where neither the host nor the system has a file dialog: the editor's own chooser over the window.
    void openFileChooser(bool save);
    // Loads or saves the chosen program file, with a message when that fails.
    void programFileChosen(const std::string& path, bool save);
    void showInBrowser(int slot);
    // The keyboard's drops.
    void placeSample(int slot, int category, int subCategory, int sample);
    void placeSlotCopy(int slot, int from);
    int sampleCount(int category, int subCategory) const;

    Instrument* plugin;

    LoopDisplay* display = nullptr;
    KeyboardView* keyboard = nullptr;
    std::array<KeyButton*, layout::kKeyCount> keys{};
    std::array<BitmapButton*, layout::kSwitchCount> buttons{};
    MenuField* quantizeMenu = nullptr;
    MenuField* filterTypeMenu = nullptr;
    MenuField* slopeMenu = nullptr;
    std::array<Fader*, layout::kFaderCount> faders{};
    CTextEdit* tempoEdit = nullptr;
    CTextEdit* semitoneEdit = nullptr;
    CTextEdit* centsEdit = nullptr;
    MenuField* categoryMenu = nullptr;
    CParamDisplay* categoryDisplay = nullptr;
    MenuField* outputMenu = nullptr;
    COnOffButton* expandBar = nullptr;
    COnOffButton* activityLight = nullptr;
    std::array<AboutSplash*, kAboutCount> aboutAreas{};
    BrowserList* contentList = nullptr;
    BrowserList* sampleList = nullptr;
    COptionMenu* scaleMenu = nullptr;

    int selectedSlot = -1;
    int rangeAnchor = 24;
    char categoryText[256] = {};
    bool expanded = false;
    BitmapSet bitmaps;
    bool panelShown = false;
    // The lower panel's views in the order they are attached; the group owns them while detached.
    ViewGroup lowerPanel;
    std::array<RadioGroup, kRadioGroupCount> radioGroups;
    // For each slot parameter the view that shows it, or null.
    std::array<CControl*, kParamsPerSlot> paramViews{};
    std::array<bool, layout::kKeyCount> keyLit{};
    std::array<bool, layout::kKeyCount> keyLitShown{};
    int browseCategory = -1;
    int browseSubCategory = -1;
    int categoryScroll = 0;
    int categoryRow = -1;
    int subCategoryScroll = 0;
    int subCategoryRow = -1;
    int sampleRow = -1;
    // The note a sample's play icon holds until its release, or -1.
    int previewNote = -1;
    std::array<bool, kSlotCount> editSet{};
    std::atomic<bool> isOpen{false};
    // Set by setParameter on any thread, taken by the idle cycle.
    std::atomic<bool> parametersChanged{false};
    std::int32_t seenMarkerRevision = 0;
    std::int32_t seenProgramRevision = 0;
    // The content library's audioRevision when the display last read the selected slot's audio.
    std::uint32_t shownAudioRevision = 0;
    // The host's tempo the slots followed when the tempo field was last written (0 for none).
    float shownHostTempo = 0.0f;
    // Between the close and the open of a scale rebuild: the native window the new frame takes over.
    std::unique_ptr<WindowBackend> keptWindow;
    // The thread the window was opened on: the only one that may show the wait cursor.
    std::atomic<ThreadId> windowThread{kNoThread};
    // The host gestures a fader's edit has open: parameter indices.
    std::vector<std::int32_t> openGestures;
    int gestureTag = -1;
    ErrorBox errorBox;
    DrawScale scale;
    std::atomic<int> hostScale{0}; // percent, 0 while the host has not told one
    int systemScale = 0;           // percent, 0 while unknown
    int userScale = 0;             // percent, 0 until read from the settings
};

// The instrument's editor factory (instrument/InstrumentEditor.h): a new OSEditor, null without memory.
InstrumentEditor* createOSEditor(Instrument& instrument);

} // namespace kuvaro
