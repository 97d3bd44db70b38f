// SPDX-License-Identifier: GPL-2.0-or-later
// The LV2 UI as an LV2 host loads it, on the display scripts/xvfb-test.sh starts: it embeds the editor in
// the host's parent window through instance access, asks the host to size the window, writes the user's
// edits to the host as control port values, follows the host's port events, and refuses hosts that give it
// no instance or no parent window; it opens at the host's scale factor and follows a later one. A test
// without a display skips.
#include "host/lv2/Lv2Instance.h"
#include "support/StderrCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib defines macros (None, Bool) of its own.
#include <X11/Xlib.h>

namespace kuvaro::test {
namespace {

constexpr std::uint32_t kFirstControlPort = 9;

struct Written {
    std::uint32_t port;
    float value;
};

class Lv2UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) {
            GTEST_SKIP() << "no X display (run through scripts/xvfb-test.sh)";
        }
        const int screen = DefaultScreen(display);
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, 535, 394, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, parent);
        XSync(display, False);
        library =
            dlopen((std::string(KUVARO_LV2_BUNDLE) + "/kuvaro-lv2-ui.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        ASSERT_TRUE(plugin.create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", 44100.0)) << plugin.error();
        plugin.activate();
    }
    void TearDown() override {
        if (library) {
            dlclose(library);
        }
        if (display) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer) {
        auto* self = static_cast<Lv2UiTest*>(controller);
        if (format == 0 && size == sizeof(float)) {
            float value;
            std::memcpy(&value, buffer, sizeof value);
            self->written.push_back({port, value});
        }
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height) {
        auto* self = static_cast<Lv2UiTest*>(handle);
        self->sizes.emplace_back(width, height);
        XResizeWindow(self->display, self->parent, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        return 0;
    }

    // The UI with the features a host chooses to give; options: the host's option list, null for none.
    LV2UI_Handle instantiate(bool instanceAccess, bool parentWindow, LV2UI_Widget& widget,
                             const LV2_Options_Option* options = nullptr) {
        features.clear();
        mapFeature = {LV2_URID__map, const_cast<LV2_URID_Map*>(plugin.uridMap())};
        instanceFeature = {LV2_INSTANCE_ACCESS_URI, plugin.handle()};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
        resizeFeature = {LV2_UI__resize, &hostResize};
        features.push_back(&mapFeature);
        if (instanceAccess) {
            features.push_back(&instanceFeature);
        }
        if (parentWindow) {
            features.push_back(&parentFeature);
        }
        features.push_back(&resizeFeature);
        optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        if (options) {
            features.push_back(&optionsFeature);
        }
        features.push_back(nullptr);
        widget = nullptr;
        return descriptor->instantiate(descriptor, "urn:halvo:kuvaro", KUVARO_LV2_BUNDLE, &Lv2UiTest::write,
                                       this, &widget, features.data());
    }

    // The host's idle calls, for `milliseconds` or until `done` holds.
    void idle(LV2UI_Handle ui, int milliseconds, const std::function<bool()>& done = {}) {
        const auto* idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end && !(done && done())) {
            EXPECT_EQ(idleInterface->idle(ui), 0);
            plugin.run(64);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::vector<Window> children() {
        Window root = 0;
        Window up = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, parent, &root, &up, &list, &count)) {
            result.assign(list, list + count);
        }
        if (list) {
            XFree(list);
        }
        return result;
    }

    LV2_URID urid(const char* uri) { return plugin.uridMap()->map(plugin.uridMap()->handle, uri); }

    // The host's scale factor as an option list: the factor, then a sample rate that is not the UI's.
    struct ScaleOptions {
        float factor = 1.0f;
        float rate = 48000.0f;
        LV2_Options_Option list[3]{};
    };
    void describe(ScaleOptions& o, float factor, LV2_URID type) {
        o.factor = factor;
        o.list[0] = {LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), sizeof o.factor, type, &o.factor};
        o.list[1] = {LV2_OPTIONS_INSTANCE,
                     0,
                     urid("http://lv2plug.in/ns/ext/parameters#sampleRate"),
                     sizeof o.rate,
                     urid(LV2_ATOM__Float),
                     &o.rate};
        o.list[2] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    }

    float stored(int index) {
        std::vector<host::StateProperty> state;
        plugin.save(state);
        float value = 0.0f;
        std::memcpy(&value, state[0].value.data() + 32 + 4 * index, sizeof value);
        return value;
    }

    Display* display = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    host::Lv2Instance plugin;
    std::vector<const LV2_Feature*> features;
    LV2_Feature mapFeature{}, instanceFeature{}, parentFeature{}, resizeFeature{}, optionsFeature{};
    LV2UI_Resize hostResize{this, &Lv2UiTest::resize};
    std::vector<Written> written;
    std::vector<std::pair<int, int>> sizes;
};

TEST_F(Lv2UiTest, EmbedsTheEditorAndWritesItsEditsToTheHost) {
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = instantiate(true, true, widget);
    ASSERT_NE(ui, nullptr);
    const std::vector<Window> inside = children();
    ASSERT_EQ(inside.size(), 1u) << "the editor is not one window in the host's parent";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), inside[0]);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), std::make_pair(535, 394));
    idle(ui, 300);
    // A note played: the editor, which follows the notes, shows its slot (slot 1).
    plugin.run(64, {{0, {0x90, 36, 100}}});
    idle(ui, 300);

    // A click on the Reverse switch of the slot on show, then on the bar that expands the window.
    XWindowAttributes where{};
    XGetWindowAttributes(display, inside[0], &where);
    int x = 0;
    int y = 0;
    Window unused = 0;
    XTranslateCoordinates(display, inside[0], DefaultRootWindow(display), 0, 0, &x, &y, &unused);
    const std::string command = "xdotool mousemove " + std::to_string(x + 118) + " " +
                                std::to_string(y + 276) + " click 1 sleep 0.3 mousemove " +
                                std::to_string(x + 267) + " " + std::to_string(y + 378) + " click 1";
    std::atomic<bool> clicked{false};
    std::thread user([command, &clicked] {
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        clicked = true;
    });
    const auto reverseWrite = [this] {
        for (const Written& w : written) {
            if (w.port >= kFirstControlPort && (w.port - kFirstControlPort) % 15 == 6 && w.value == 1.0f) {
                return &w;
            }
        }
        return static_cast<const Written*>(nullptr);
    };
    idle(ui, 10000, [&] { return clicked.load(); });
    user.join();
    idle(ui, 3000, [&] { return reverseWrite() && sizes.back().second == 579; });

    const Written* reverse = reverseWrite();
    ASSERT_NE(reverse, nullptr) << written.size() << " port writes, none for a Reverse switch";
    EXPECT_EQ(stored(static_cast<int>(reverse->port - kFirstControlPort)), 1.0f);
    EXPECT_EQ(sizes.back(), std::make_pair(535, 579)) << "the expanded editor asked for no larger window";

    // The host moving a port (automation while the transport stands): the plug-in follows.
    const float start = 12.5f; // % of the sample
    descriptor->port_event(ui, kFirstControlPort + 15, sizeof start, 0, &start);
    EXPECT_EQ(stored(15), 0.125f);

    descriptor->cleanup(ui);
    XSync(display, False);
    EXPECT_TRUE(children().empty()) << "the editor's window outlives the UI";
}

TEST_F(Lv2UiTest, OpensAtTheHostsScaleFactorTakingTheNearestStepForAnUnusableOne) {
    const struct {
        float factor;
        int width, height;
    } cases[] = {{2.0f, 1070, 788}, {1.5f, 802, 591},   {1.0f, 535, 394},  {0.0f, 535, 394},
                 {NAN, 535, 394},   {17.0f, 1070, 788}, {-2.0f, 535, 394}, {1.3f, 802, 591}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        ScaleOptions options;
        describe(options, c.factor, urid(LV2_ATOM__Float));
        sizes.clear();
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle ui = instantiate(true, true, widget, options.list);
        ASSERT_NE(ui, nullptr);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), std::make_pair(c.width, c.height));
        XWindowAttributes window{};
        XGetWindowAttributes(display, reinterpret_cast<std::uintptr_t>(widget), &window);
        EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(c.width, c.height));
        descriptor->cleanup(ui);
    }
}

TEST_F(Lv2UiTest, FollowsAScaleFactorSetLaterAndRefusesWhatIsNotOne) {
    TempFolder folder;
    // A factor that is not a float: the window stays at 100 %, with a message.
    ScaleOptions wrongType;
    describe(wrongType, 2.0f, urid(LV2_ATOM__Int));
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = nullptr;
    {
        StderrCapture capture(folder.file("stderr.txt"));
        ui = instantiate(true, true, widget, wrongType.list);
        EXPECT_NE(capture.written().find("ui:scaleFactor"), std::string::npos);
    }
    ASSERT_NE(ui, nullptr);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), std::make_pair(535, 394));

    const auto* options =
        static_cast<const LV2_Options_Interface*>(descriptor->extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(options, nullptr);
    // Nothing told yet: nothing to answer.
    LV2_Options_Option asked[2] = {{LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), 0, 0, nullptr},
                                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(options->get(ui, asked), LV2_OPTIONS_ERR_BAD_KEY);

    // The factor set while the window is open: the window is built again at 200 % and asks to be resized;
    // the sample rate beside it is not the UI's.
    ScaleOptions twice;
    describe(twice, 2.0f, urid(LV2_ATOM__Float));
    // The server may give a new window the id of a destroyed one: what shows that the host's widget died
    // is its destruction, seen from the parent.
    XSelectInput(display, parent, SubstructureNotifyMask);
    XSync(display, False);
    EXPECT_EQ(options->set(ui, twice.list), LV2_OPTIONS_ERR_BAD_KEY);
    idle(ui, 200);
    XSync(display, False);
    int destroyed = 0;
    for (XEvent event; XCheckTypedWindowEvent(display, parent, DestroyNotify, &event);) {
        ++destroyed;
    }
    EXPECT_EQ(destroyed, 0) << "the scale change destroyed the window the host holds as the UI's widget";
    EXPECT_EQ(sizes.back(), std::make_pair(1070, 788));
    const std::vector<Window> inside = children();
    ASSERT_EQ(inside.size(), 1u) << "the window built again is not the one window in the host's parent";
    // The host still holds the UI's widget: the window it was given at instantiate is that child.
    EXPECT_EQ(inside[0], static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)))
        << "the widget the host got at instantiate is no longer the editor's window";
    XWindowAttributes window{};
    XGetWindowAttributes(display, inside[0], &window);
    EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(1070, 788));
    ASSERT_EQ(options->get(ui, asked), LV2_OPTIONS_SUCCESS);
    ASSERT_EQ(asked[0].size, sizeof(float));
    EXPECT_EQ(asked[0].type, urid(LV2_ATOM__Float));
    EXPECT_EQ(*static_cast<const float*>(asked[0].value), 2.0f);

    // A wrong type later changes nothing.
    {
        StderrCapture capture(folder.file("stderr-later.txt"));
        EXPECT_EQ(options->set(ui, wrongType.list) & LV2_OPTIONS_ERR_BAD_VALUE, LV2_OPTIONS_ERR_BAD_VALUE);
        EXPECT_NE(capture.written().find("ui:scaleFactor"), std::string::npos);
    }
    idle(ui, 100);
    EXPECT_EQ(sizes.back(), std::make_pair(1070, 788));
    descriptor->cleanup(ui);
}

TEST_F(Lv2UiTest, RefusesHostsWithoutInstanceAccessOrParent) {
    TempFolder folder;
    for (const bool withInstance : {false, true}) {
        SCOPED_TRACE(withInstance ? "no parent window" : "no instance access");
        LV2UI_Widget widget = nullptr;
        StderrCapture capture(folder.file("stderr.txt"));
        EXPECT_EQ(instantiate(withInstance, !withInstance, widget), nullptr);
        EXPECT_NE(capture.written().find(withInstance ? "ui:parent" : "instance-access"), std::string::npos);
    }
    EXPECT_TRUE(children().empty());
    // The plug-in renders on without its UI.
    plugin.run(256);
}

} // namespace
} // namespace kuvaro::test
