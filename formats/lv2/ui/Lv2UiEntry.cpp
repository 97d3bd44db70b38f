// SPDX-License-Identifier: GPL-2.0-or-later
// The UI binary's one exported symbol, lv2ui_descriptor: an X11 UI that embeds the plug-in's own editor in
// the host's parent window. The editor lives in the plug-in binary; the host's instance-access feature
// gives the plug-in's handle, whose EditorAccess record this side drives. Without that feature, a parent
// window or a plug-in of this build the UI refuses to start and the plug-in runs on without it. The host's
// ui:scaleFactor (an option at instantiate, or set later through the options interface) scales the editor.
//
// Threads: every call CT, the host's UI thread.
#include "formats/lv2/EditorAccess.h"
#include "formats/lv2/PortLayout.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kuvaro::lv2 {
namespace {

struct Ui {
    EditorAccess* access = nullptr;
    const LV2UI_Resize* resize = nullptr;
    int width = 0;
    int height = 0;
    // The option keys, 0 without the host's urid:map (then no option is understood).
    LV2_URID scaleFactorKey = 0;
    LV2_URID floatType = 0;
    float scale = 0.0f; // the host's last scale factor, 0 before it told one
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

// The editor's own window: the child the editor just made in the host's parent (the host sizes and
// focuses what it is given as the widget).
Window editorWindow(Window parent) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 0;
    }
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) && count > 0) {
        found = children[count - 1];
    }
    if (children) {
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

void refuse(const char* why) {
    std::fprintf(stderr, "KUVARO UI: %s\n", why);
}

// The options up to the list's end (a zero key and a null value): ui:scaleFactor, a float, goes to the
// editor, which takes the nearest scale it has for any factor. Others are not ours.
std::uint32_t setOptions(Ui& ui, const LV2_Options_Option* options) {
    std::uint32_t status = LV2_OPTIONS_SUCCESS;
    for (const LV2_Options_Option* o = options; o && (o->key != 0 || o->value); ++o) {
        if (ui.scaleFactorKey == 0 || o->key != ui.scaleFactorKey) {
            status |= LV2_OPTIONS_ERR_BAD_KEY;
        } else if (o->type != ui.floatType || o->size != sizeof(float) || !o->value) {
            refuse("the host's ui:scaleFactor is not a float; the scale stays as it is");
            status |= LV2_OPTIONS_ERR_BAD_VALUE;
        } else {
            std::memcpy(&ui.scale, o->value, sizeof ui.scale);
            ui.access->setScale(ui.access->plugin, ui.scale);
        }
    }
    return status;
}

std::uint32_t optionsSet(LV2UI_Handle handle, const LV2_Options_Option* options) {
    return setOptions(*static_cast<Ui*>(handle), options);
}

// Only the scale factor is known here, once the host has told it.
std::uint32_t optionsGet(LV2UI_Handle handle, LV2_Options_Option* options) {
    auto* ui = static_cast<Ui*>(handle);
    std::uint32_t status = LV2_OPTIONS_SUCCESS;
    for (LV2_Options_Option* o = options; o && o->key != 0; ++o) {
        if (ui->scaleFactorKey != 0 && o->key == ui->scaleFactorKey && ui->scale != 0.0f) {
            o->type = ui->floatType;
            o->size = sizeof ui->scale;
            o->value = &ui->scale;
        } else {
            status |= LV2_OPTIONS_ERR_BAD_KEY;
        }
    }
    return status;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (std::strcmp(pluginUri, kPluginUri) != 0) {
        refuse("the host asks for the UI of another plug-in");
        return nullptr;
    }
    auto* access = static_cast<EditorAccess*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    if (!access || access->mark != kEditorAccessMark || access->size != sizeof(EditorAccess)) {
        refuse("the host gives no access to the plug-in instance (instance-access), or the plug-in comes "
               "from another build; the plug-in runs without its editor");
        return nullptr;
    }
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    if (!parent) {
        refuse("the host gives no parent window (ui:parent) to embed the editor in");
        return nullptr;
    }
    auto* ui = new Ui;
    ui->access = access;
    if (const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map))) {
        ui->scaleFactorKey = map->map(map->handle, LV2_UI__scaleFactor);
        ui->floatType = map->map(map->handle, LV2_ATOM__Float);
    }
    // Before the window opens, so that it opens at the host's scale.
    setOptions(*ui, static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options)));
    UiLink link;
    link.controller = controller;
    link.write = write;
    link.resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    link.touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    ui->resize = link.resize;
    if (!access->open(access->plugin, parent, link)) {
        refuse("the editor's window could not be opened");
        delete ui;
        return nullptr;
    }
    access->windowSize(access->plugin, ui->width, ui->height);
    if (ui->resize) {
        ui->resize->ui_resize(ui->resize->handle, ui->width, ui->height);
    }
    const Window child = editorWindow(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)));
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(child));
    return ui;
}

void cleanup(LV2UI_Handle handle) {
    auto* ui = static_cast<Ui*>(handle);
    ui->access->close(ui->access->plugin);
    delete ui;
}

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* buffer) {
    auto* ui = static_cast<Ui*>(handle);
    if (format == 0 && size == sizeof(float) && buffer) {
        float value;
        std::memcpy(&value, buffer, sizeof value);
        ui->access->portEvent(ui->access->plugin, port, value);
    }
}

int idle(LV2UI_Handle handle) {
    auto* ui = static_cast<Ui*>(handle);
    ui->access->idle(ui->access->plugin);
    return 0;
}

// The host resizing the editor's window: it has one fixed width and two heights, so it keeps its size.
int resizeRequest(LV2UI_Feature_Handle, int, int) {
    return 1;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface = {&idle};
    static const LV2UI_Resize resizeInterface = {nullptr, &resizeRequest};
    static const LV2_Options_Interface optionsInterface = {&optionsGet, &optionsSet};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &idleInterface;
    }
    if (std::strcmp(uri, LV2_UI__resize) == 0) {
        return &resizeInterface;
    }
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) {
        return &optionsInterface;
    }
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, &instantiate, &cleanup, &portEvent, &extensionData};

} // namespace
} // namespace kuvaro::lv2

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &kuvaro::lv2::kDescriptor : nullptr;
}
