// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/pictures/EditorScenes.h"

#include "editor/EditorLayout.h"
#include "editor/OSEditor.h"
#include "editor/controls/BrowserList.h"
#include "formats/vst2/PlayerPlugin.h"
#include "toolkit/CFrame.h"
#include "toolkit/ControlLookup.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <unistd.h>

namespace kuvaro::pictures {
namespace {

namespace layout = kuvaro::layout;

// The smallest host the plug-in needs: it reports VST 2.4 and answers 1 to a resize request, so
// the expand bar can change the window's size. Other requests get 0.
VstIntPtr VSTCALLBACK sceneHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : opcode == audioMasterSizeWindow ? 1 : 0;
}

// The plug-in and its open window, with clicks the way a user makes them.
class Session {
public:
    Session(const std::string& contentFolder, int percent) {
        // mkdtemp replaces the six X characters in place, so pattern must be a writable string and
        // afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "kuvaro-pictures-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            settings = pattern;
        }
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ::setenv("KUVARO_CONTENT_PATH", (contentFolder + "/").c_str(), 1);
        // No dialog or box may wait for a user.
        ::setenv("DISPLAY", "", 1);
        // Created only after the environment is set, so that the plug-in meets the temporary
        // settings and the given content folder from the start. Those variables apply to the whole
        // process.
        plugin = std::make_unique<PlayerPlugin>(&sceneHost);
        plugin->resume();
        editor = plugin->osEditor();
        // Set before the window opens, so it is built at this size: 150 percent gives a scale of
        // 1.5.
        editor->setHostScale(percent / 100.0);
        editor->open(nullptr);
        // The backend is reached through the frame, which exists only after open().
        input = headlessBackendOf(editor->getFrame());
        run();
    }
    // The plug-in goes first, so it is no longer using the settings folder when that is removed.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Session() {
        plugin.reset();
        std::error_code ignored;
        std::filesystem::remove_all(settings, ignored);
    }
    bool contentRead() const { return plugin->instrument().content().contentLoaded(); }

    // Lets the window and the editor catch up. The input helpers call it after their events, so
    // the next step sees the result.
    void run() {
        input->run(*editor->getFrame());
        editor->idle();
        editor->idle();
    }
    CControl* view(int tag) const { return findControl(*editor->getFrame(), tag); }
    // Clicks the centre of the view. The tag must belong to a control in the current window, as
    // the lookup is not tested here.
    void click(int tag) {
        const CRect& r = view(tag)->getViewSize();
        input->click(at({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        run();
    }
    // Double-clicks the row named `name` of a list, or the row `index` when no name is given.
    bool openRow(int listTag, const char* name, int index = -1) {
        // The cast gives null for a missing view or one that is not a list; the loop then does not
        // run and the result is false.
        auto* list = dynamic_cast<BrowserList*>(view(listTag));
        for (int i = 0; list && i < list->getItemCount(); ++i) {
            // Compares at most kNameSize characters, the length of a name field.
            if (name ? std::strncmp(list->getItem(i)->name, name, kNameSize) == 0 : i == index) {
                input->doubleClick(at(cell(*list, i)));
                run();
                // Stops at once, because opening a row can refill the list being walked, as when a
                // category gives way to its sub-categories.
                return true;
            }
        }
        return false;
    }
    bool chooseRow(int listTag, int index) {
        auto* list = dynamic_cast<BrowserList*>(view(listTag));
        if (!list || index >= list->getItemCount()) {
            return false;
        }
        input->click(at(cell(*list, index)));
        run();
        return true;
    }
    // Drags a display marker from just beside the top of the rim (`side` -1 anticlockwise, 1 clockwise) to
    // the turn `to`.
    void dragMarkerFromTop(int side, double to) {
        const CRect& r = view(layout::kTagDisplay)->getViewSize();
        const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Turn 0 is the top and turns grow clockwise, with y pointing down. A turn of 0.125 is 88
        // pixels right of the centre and 88 above it.
        const auto rim = [&](double turn) {
            const double a = 2.0 * std::numbers::pi * turn;
            return CPoint(centre.x + static_cast<int>(std::lround(125.0 * std::sin(a))),
                          centre.y - static_cast<int>(std::lround(125.0 * std::cos(a))));
        };
        // With side 1 this presses 16 pixels right of the centre line, with side -1 16 pixels left
        // of it, which decides the marker that is picked up.
        input->press(at(rim(side * 0.02)));
        // The numeric midpoint: from -0.02 to 0.625 it is 0.3025, so that drag passes down the
        // right-hand side.
        input->move(at(rim((side * 0.02 + to) / 2)));
        input->move(at(rim(to)));
        input->release(at(rim(to)));
        run();
    }

    // Owns the plug-in. The editor and input pointers below are borrowed and end with it.
    std::unique_ptr<PlayerPlugin> plugin;
    OSEditor* editor = nullptr;
    HeadlessBackend* input = nullptr;

private:
    // The window pixel of editor pixel `p`: clicks land where the user sees the view.
    CPoint at(const CPoint& p) const { return editor->getFrame()->getScale().toDevice(p); }
    static CPoint cell(const BrowserList& list, int index) {
        const CRect& r = list.getViewSize();
        const int k = index - list.getFirstVisible();
        return CPoint(r.left + (k % list.getColumns()) * list.getColumnWidth() + list.getColumnWidth() / 2,
                      r.top + (k / list.getColumns()) * list.getRowHeight() + list.getRowHeight() / 2);
    }

    std::string settings;
};

} // namespace

// Uses a fresh session for each call, so no scene inherits another's state. On failure error is
// set and picture is left untouched.
bool renderEditorScene(EditorScene scene, const std::string& contentFolder, Pixmap& picture,
                       std::string& error, int percent) {
    Session session(contentFolder, percent);
    if (!session.contentRead()) {
        error = "no content file in " + contentFolder;
        return false;
    }
    // Both steps use the same list, which shows the sub-categories once "Drums" is open. If the
    // first step fails, the second is not tried.
    const auto browseBreaks = [&] {
        return session.openRow(layout::kTagContentList, "Drums") &&
               session.openRow(layout::kTagContentList, "Breakbeat");
    };
    switch (scene) {
    case EditorScene::collapsed:
        break;
    case EditorScene::expanded:
        session.click(layout::kTagExpandBar);
        // The window is expanded first because the lists are in the lower panel. Rows 0 and 2 are
        // then double-clicked, hence the need for three samples.
        if (!browseBreaks() || !session.openRow(layout::kTagSampleList, nullptr, 0) ||
            !session.openRow(layout::kTagSampleList, nullptr, 2)) {
            error = "the content has no \"Drums / Breakbeat\" with three samples";
            return false;
        }
        break;
    case EditorScene::slotLoop:
        session.click(layout::kTagExpandBar);
        if (!browseBreaks() || !session.chooseRow(layout::kTagSampleList, 1)) {
            error = "the content has no \"Drums / Breakbeat\" with two samples";
            return false;
        }
        // Leaves the markers at 0.125 and 0.625, a loop of half a turn.
        session.dragMarkerFromTop(1, 0.125);
        session.dragMarkerFromTop(-1, 0.625);
        // The second click on the bar folds the window again, so the picture shows the loop in the
        // collapsed window.
        session.click(layout::kTagExpandBar);
        break;
    case EditorScene::about:
        session.click(layout::kTagAbout);
        break;
    }
    session.run();
    // Taken before the return, since the backend and its screen go away with the session.
    picture = session.input->getScreen();
    return true;
}

} // namespace kuvaro::pictures
