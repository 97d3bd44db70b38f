// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in binary's one exported symbol, lv2_descriptor: the LV2 calls routed to Lv2Plugin, with the
// state and worker extensions. A refused instantiation says why on the host's log or standard error.
#include "formats/lv2/Lv2Plugin.h"
#include "formats/lv2/PortLayout.h"

#include <lv2/log/log.h>

#include <cstdio>
#include <cstring>

namespace kuvaro::lv2 {
namespace {

// Connects the LV2 C interface to Lv2Plugin objects. The host finds the descriptor through
// lv2_descriptor, instantiate makes a plug-in and gives out an opaque handle, and the later calls
// turn that handle back into the object and forward to it until cleanup deletes it. State and
// worker calls take the same route, through tables that extensionData hands out by URI.
void reportRefusal(const LV2_Feature* const* features, const std::string& refusal) {
    // The feature array ends with a null entry, and the array pointer itself is tested too, so a
    // null list goes straight to standard error.
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (std::strcmp((*f)->URI, LV2_LOG__log) == 0 && (*f)->data) {
            const auto* log = static_cast<const LV2_Log_Log*>((*f)->data);
            // The host's log wants its message type as a mapped number, so it is usable only
            // together with the URID map. A host offering the log without the map gets the message
            // on standard error.
            for (const LV2_Feature* const* m = features; m && *m; ++m) {
                if (std::strcmp((*m)->URI, LV2_URID__map) == 0 && (*m)->data) {
                    const auto* map = static_cast<const LV2_URID_Map*>((*m)->data);
                    log->printf(log->handle, map->map(map->handle, LV2_LOG__Error), "KUVARO: %s\n",
                                refusal.c_str());
                    return;
                }
            }
        }
    }
    std::fprintf(stderr, "KUVARO: %s\n", refusal.c_str());
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    std::string refusal;
    std::unique_ptr<Lv2Plugin> plugin = Lv2Plugin::create(rate, features, refusal);
    if (!plugin) {
        reportRefusal(features, refusal);
        return nullptr;
    }
    // Ownership passes to the host here and comes back in cleanup. The host holds what handle()
    // returns, so every entry point must go through fromHandle and not cast the pointer itself.
    return plugin.release()->handle();
}

void connectPort(LV2_Handle handle, std::uint32_t port, void* data) {
    Lv2Plugin::fromHandle(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle) {
    Lv2Plugin::fromHandle(handle)->activate();
}

void run(LV2_Handle handle, std::uint32_t frames) {
    Lv2Plugin::fromHandle(handle)->run(frames);
}

void deactivate(LV2_Handle handle) {
    Lv2Plugin::fromHandle(handle)->deactivate();
}

void cleanup(LV2_Handle handle) {
    delete Lv2Plugin::fromHandle(handle);
}

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      std::uint32_t, const LV2_Feature* const*) {
    return Lv2Plugin::fromHandle(handle)->save(store, state);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         std::uint32_t, const LV2_Feature* const*) {
    return Lv2Plugin::fromHandle(handle)->restore(retrieve, state);
}

// The scheduled data and the respond function are ignored: a work request is only a signal, and
// the plug-in itself knows what is to be done.
LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle,
                       std::uint32_t, const void*) {
    return Lv2Plugin::fromHandle(handle)->work();
}

// The work needs no answer in run: its results reach the audio thread through the instrument.
LV2_Worker_Status workResponse(LV2_Handle, std::uint32_t, const void*) {
    return LV2_WORKER_SUCCESS;
}

const void* extensionData(const char* uri) {
    // Static, because the host keeps using the returned pointers after this call ends.
    static const LV2_State_Interface state = {&save, &restore};
    static const LV2_Worker_Interface worker = {&work, &workResponse, nullptr};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &state;
    }
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) {
        return &worker;
    }
    // Null tells the host that the extension is not supported. The two URIs answered above are the
    // ones the plug-in's Turtle lists as lv2:extensionData.
    return nullptr;
}

// The fields are filled by position, so their order must follow LV2_Descriptor. The URI has to
// equal the one in the Turtle, by which the host matches binary and description.
const LV2_Descriptor kDescriptor = {kPluginUri, &instantiate, &connectPort, &activate,
                                    &run,       &deactivate,  &cleanup,     &extensionData};

} // namespace
} // namespace kuvaro::lv2

// Hosts look this symbol up by its unmangled name and count the index up from 0 until they get
// null, so index 1 ends the listing after one plug-in.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kuvaro::lv2::kDescriptor : nullptr;
}
