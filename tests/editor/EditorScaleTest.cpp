// SPDX-License-Identifier: GPL-2.0-or-later
// The editor at 100, 150 and 200 %: the window and the host's rectangle, clicks at the scaled points, the
// host's bad factors, the user's stored choice, and changes while a gesture runs or the window is closed.
#include "EditorFixture.h"

#include "record/Trace.h"
#include "support/StderrCapture.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CSplashScreen.h"
#include "toolkit/MenuPopup.h"

#include <cmath>
#include <limits>
#include <thread>

namespace kuvaro::test {
namespace {

class EditorScaleTest : public EditorTest {
protected:
    // The script's point for editor pixel `p` at the window's scale.
    CPoint at(const CPoint& p) const { return frame()->getScale().toDevice(p); }
    void clickAt(const CPoint& p, int buttons = kLButton) {
        input().click(at(p), buttons);
        run();
    }
    std::pair<int, int> hostRect() const {
        int width = 0;
        int height = 0;
        editor->windowSize(width, height);
        return {width, height};
    }
    // The last size the editor asked the host for.
    std::pair<int, int> lastResize() const {
        const auto resizes = host.of(audioMasterSizeWindow);
        return resizes.empty() ? std::pair{0, 0}
                               : std::pair{static_cast<int>(resizes.back().index),
                                           static_cast<int>(resizes.back().value)};
    }
};

TEST_F(EditorScaleTest, TheWindowTheHostsRectangleAndTheResizeFollowTheScale) {
    struct Case {
        double factor;
        int width, collapsed, expanded;
    };
    for (const Case& c : {Case{1.0, 535, 394, 579}, Case{1.5, 802, 591, 868}, Case{2.0, 1070, 788, 1158}}) {
        SCOPED_TRACE(c.factor);
        editor->setHostScale(c.factor);
        EXPECT_EQ(hostRect(), (std::pair{c.width, c.collapsed})) << "asked before the window opens";
        open();
        EXPECT_EQ(hostRect(), (std::pair{c.width, c.collapsed}));
        run();
        EXPECT_EQ(input().getScreen().width(), c.width);
        EXPECT_EQ(input().getScreen().height(), c.collapsed);
        clickAt(centre(view(layout::kTagExpandBar)));
        ASSERT_TRUE(editor->isExpanded());
        EXPECT_EQ(hostRect(), (std::pair{c.width, c.expanded}));
        EXPECT_EQ(lastResize(), (std::pair{c.width, c.expanded}));
        EXPECT_EQ(input().getScreen().height(), c.expanded);
        clickAt(centre(view(layout::kTagExpandBar)));
        EXPECT_FALSE(editor->isExpanded());
        editor->close();
    }
}

// The same clicks in editor pixels, at 100, 150 and 200 % (twice the coordinates at 200 %): what they do must
// not differ.
struct ClickOutcome {
    bool expanded;
    int selected;
    float filterOn;
    float playMode;
    std::vector<std::pair<int, float>> notes;
    bool operator==(const ClickOutcome&) const = default;
};

class ClickAtScale : public EditorScaleTest {
protected:
    ClickOutcome clicks(double factor) {
        editor->setHostScale(factor);
        open();
        clickAt(centre(view(layout::kTagExpandBar)));
        clickAt(keyPoint(2));
        ClickOutcome out{editor->isExpanded(), editor->getSelectedSlot(), 0, 0, {}};
        for (const Note& n : queuedNotes()) {
            out.notes.emplace_back(n.note, n.velocity);
        }
        clickAt(centre(view(FltAc)));
        clickAt(centre(view(PbMde, 1)));
        out.filterOn = param(26, FltAc);
        out.playMode = param(26, PbMde);
        // A click just inside the display's corner is outside its disc: nothing changes.
        const CRect& d = view(layout::kTagDisplay)->getViewSize();
        clickAt({d.left + 1, d.top + 1});
        clickAt(centre(view(layout::kTagExpandBar)));
        editor->close();
        return out;
    }
};

TEST_F(ClickAtScale, AClickAtTheScaledPointAt150Or200PercentDoesWhatTheClickDoesAt100) {
    const ClickOutcome unit = clicks(1.0);
    // The script at 100 % reached everything it clicks.
    EXPECT_TRUE(unit.expanded);
    EXPECT_EQ(unit.selected, 26);
    ASSERT_FALSE(unit.notes.empty());
    EXPECT_EQ(unit.notes.front().first, 62);
    for (const double factor : {2.0, 1.5}) {
        SCOPED_TRACE(factor);
        plugin->setParameter(parameterIndex(26, FltAc), 0.0f);
        plugin->setParameter(parameterIndex(26, PbMde), 0.0f);
        EXPECT_EQ(clicks(factor), unit);
    }
}

TEST_F(EditorScaleTest, AHostsUnusableFactorIsTakenAsTheNearestStepWithATraceLine) {
    struct Case {
        double factor;
        int percent;
        bool traced; // a line saying the factor was not supported
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, 100, true},  {-1.0, 100, true},  {nan, 100, true},  {inf, 100, true},  {0.3, 100, true},
        {17.0, 200, true}, {1e300, 200, true}, {1.24, 100, true}, {1.26, 150, true}, {1.0, 100, false},
        {1.5, 150, false}, {2.0, 200, false},  {1.75, 200, true},
    };
    ScopedEnvironment trace("KUVARO_TRACE", "1");
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        std::string written;
        {
            StderrCapture capture(folder.file("trace.txt"));
            editor->setHostScale(c.factor);
            traceFlush();
            written = capture.written();
        }
        EXPECT_EQ(editor->getScale().percent, c.percent);
        EXPECT_EQ(frame()->getScale().percent, c.percent) << "the open window follows at once";
        EXPECT_EQ(written.find("not a supported scale") != std::string::npos, c.traced) << written;
        run();
        EXPECT_EQ(input().getScreen().width(), 535 * c.percent / 100);
    }
}

TEST_F(EditorScaleTest, AChangeDuringAGestureWaitsForItsEnd) {
    open();
    clickAt(centre(view(layout::kTagExpandBar)));
    clickAt(keyPoint(4));
    ASSERT_EQ(editor->getSelectedSlot(), 28);
    CFrame* before = frame();
    const float volume = param(28, Volum);
    // The host sets a scale while a fader is held: the drag goes on in this window and ends in full.
    const CPoint handle = centre(view(Volum));
    before->onPress(at(handle), kLButton);
    ASSERT_NE(before->getGesture(), nullptr);
    editor->setHostScale(2.0);
    editor->idle();
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(frame()->getScale().percent, 100);
    before->onMove(at({handle.x, handle.y - 30}), kLButton);
    editor->idle();
    EXPECT_EQ(frame(), before);
    before->onRelease(at({handle.x, handle.y - 30}), 0);
    EXPECT_GT(param(28, Volum), volume);
    EXPECT_EQ(host.of(audioMasterBeginEdit).size(), host.of(audioMasterEndEdit).size());
    host.calls.clear();
    editor->idle();
    // Built again at 200 %, showing what it showed, and the host asked for the new size.
    ASSERT_EQ(frame()->getScale().percent, 200);
    EXPECT_TRUE(editor->isWindowOpen());
    EXPECT_TRUE(editor->isExpanded());
    EXPECT_EQ(editor->getSelectedSlot(), 28);
    EXPECT_EQ(lastResize(), (std::pair{1070, 1158}));
    run();
    EXPECT_EQ(input().getScreen().width(), 1070);
    EXPECT_EQ(input().getScreen().height(), 1158);
}

TEST_F(EditorScaleTest, AChangeWithTheWindowClosedTakesEffectWhenItOpens) {
    open();
    editor->close();
    host.calls.clear();
    editor->setHostScale(2.0);
    EXPECT_TRUE(host.of(audioMasterSizeWindow).empty()) << "no window to resize";
    EXPECT_EQ(hostRect(), (std::pair{1070, 788}));
    open();
    EXPECT_EQ(frame()->getScale().percent, 200);
    // The bitmaps were drawn at that scale, not enlarged: the background is twice as many pixels each way.
    EXPECT_EQ(frame()->getBackground()->getPixmap().width(), 1070);
    EXPECT_EQ(frame()->getBackground()->getWidth(), 535);
}

TEST_F(EditorScaleTest, TheUsersChoiceIsStoredAndTheHostsScaleComesFirst) {
    editor->setUserScale(150);
    EXPECT_EQ(editor->getScale().percent, 150);
    editor->setUserScale(170);
    EXPECT_EQ(editor->getScale().percent, 150) << "the nearest step";
    editor->setUserScale(200);
    // Another instance reads the stored choice.
    plugin.reset();
    plugin = std::make_unique<PlayerPlugin>(&RecordingHost::callback);
    editor = plugin->osEditor();
    open();
    EXPECT_EQ(frame()->getScale().percent, 200);
    editor->setHostScale(1.0);
    EXPECT_EQ(frame()->getScale().percent, 100);
}

TEST_F(EditorScaleTest, ARightClickOnAnAboutAreaOffersTheScaleAndTheWindowFollowsTheChoice) {
    open();
    for (int area = 0; area < OSEditor::kAboutCount; ++area) {
        SCOPED_TRACE(area);
        const int percent = area == 1 ? 100 : 200;
        auto* about = view<CSplashScreen>(layout::kTagAbout, area);
        ASSERT_NE(about, nullptr);
        const CPoint where = centre(about);
        // The menu opens at the pointer; its third entry is 200 %, its first 100 %.
        const int row = percent == 200 ? 2 : 0;
        input().click(at(where), kRButton);
        input().click(at({where.x + 20, where.y + kMenuBorder + row * kMenuRowHeight + kMenuRowHeight / 2}));
        input().run(*frame());
        EXPECT_EQ(about->getValue(), 0.0f) << "the right-click does not leave the artwork shown";
        EXPECT_EQ(frame()->getModalView(), nullptr);
        editor->idle();
        EXPECT_EQ(frame()->getScale().percent, percent);
        EXPECT_EQ(hostRect(), (std::pair{535 * percent / 100, 394 * percent / 100}));
    }
    // Stored: a new instance opens at the last choice.
    plugin.reset();
    plugin = std::make_unique<PlayerPlugin>(&RecordingHost::callback);
    editor = plugin->osEditor();
    open();
    EXPECT_EQ(frame()->getScale().percent, 200);
}

TEST_F(EditorScaleTest, AScaleFromAnotherThreadReachesTheWindowOnItsOwnThread) {
    open();
    CFrame* before = frame();
    std::thread other([&] { editor->setHostScale(2.0); });
    other.join();
    EXPECT_EQ(frame(), before) << "the window is left to its own thread";
    EXPECT_EQ(frame()->getScale().percent, 100);
    editor->idle();
    EXPECT_EQ(frame()->getScale().percent, 200);
}

TEST_F(EditorScaleTest, TheVst2HostsVendorSpecificCallCarriesTheFactor) {
    // Another vendor's call, or the right one with other words, changes nothing.
    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("PreS"), fourCharacters("Xxxx"), nullptr, 2.0f),
        0);
    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("Abcd"), fourCharacters("AeCs"), nullptr, 2.0f),
        0);
    EXPECT_EQ(editor->getScale().percent, 100);
    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"), nullptr, 1.5f),
        1);
    EXPECT_EQ(editor->getScale().percent, 150);
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatcher(effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right - rect->left, 802);
    EXPECT_EQ(rect->bottom - rect->top, 591);
}

} // namespace
} // namespace kuvaro::test
