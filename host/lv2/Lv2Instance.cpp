// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/lv2/Lv2Instance.h"

#include "host/validator/RealtimeBracket.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kuvaro::host {
namespace {

// Hosts one LV2 plug-in through lilv, with every port buffer owned by the instance. create loads
// the bundle, instantiates the plug-in with the chosen features and connects its ports; it has to
// succeed before any call that reaches the plug-in. From then on controls are plain floats the
// plug-in reads in place, and run packs the pending position and the block's MIDI into one atom
// sequence before rendering into outputs_. Work the plug-in schedules waits in a queue until
// runWork, and save and restore exchange properties as URI strings instead of URIDs.
constexpr std::size_t kSequenceBytes = 1u << 16;
// The meter a position reports: the render host's songs carry no time signature it reads, so 4/4 throughout.
constexpr double kBeatsPerBar = 4.0;

// Owns the nodes made while create runs. It has to go before the world its nodes belong to, which
// holds because it is local to create while the world lives until the destructor.
struct NodeList {
    explicit NodeList(LilvWorld* world) : world(world) {}
    ~NodeList() {
        for (LilvNode* node : nodes) {
            lilv_node_free(node);
        }
    }
    // The returned pointer stays good until the list is destroyed: a growing vector moves the
    // pointers it stores, not the nodes they point to.
    const LilvNode* uri(const char* text) {
        nodes.push_back(lilv_new_uri(world, text));
        return nodes.back();
    }
    LilvWorld* world;
    std::vector<LilvNode*> nodes;
};

// What the save callback needs, passed through LV2's opaque handle; it lives on the stack of save,
// so it is good only during that call.
struct SaveContext {
    Lv2Instance* host;
    std::vector<StateProperty>* properties;
};

// Called by the plug-in for each property it saves. The bytes are copied because the plug-in's
// pointer need not outlive the call, and key and type are stored as URIs because a URID means
// something only within the instance that mapped it.
LV2_State_Status storeProperty(LV2_State_Handle handle, std::uint32_t key, const void* value,
                               std::size_t size, std::uint32_t type, std::uint32_t) {
    auto* context = static_cast<SaveContext*>(handle);
    const auto* bytes = static_cast<const unsigned char*>(value);
    context->properties->push_back({context->host->unmap(key), context->host->unmap(type),
                                    std::vector<unsigned char>(bytes, bytes + size)});
    return LV2_STATE_SUCCESS;
}

struct RestoreContext {
    Lv2Instance* host;
    const std::vector<StateProperty>* properties;
};

// The reverse of storeProperty: finds the property by its URI and maps its type back to a URID of
// this instance. The first match wins if a key occurs twice. The pointer handed out leads into the
// caller's properties, so these must stay unchanged while the plug-in restores.
const void* retrieveProperty(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                             std::uint32_t* type, std::uint32_t* flags) {
    auto* context = static_cast<RestoreContext*>(handle);
    const std::string name = context->host->unmap(key);
    for (const StateProperty& property : *context->properties) {
        if (property.key == name) {
            *size = property.value.size();
            *type = context->host->map(property.type.c_str());
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            // A host hands an empty value as a real pointer too.
            static const unsigned char kNothing = 0;
            return property.value.empty() ? &kNothing : property.value.data();
        }
    }
    // Null tells the plug-in that the key is absent, which is why an empty value must not return
    // null.
    return nullptr;
}

} // namespace

// The buffer is counted in 32-bit units: 65536 bytes make 16384 elements.
Lv2Instance::Lv2Instance() : sequence_(kSequenceBytes / sizeof(std::uint32_t)) {
    uriNames_.emplace_back(); // URID 0 is no URI
}

Lv2Instance::~Lv2Instance() {
    // The instance goes before the world, since it was made from plug-in data the world holds.
    if (instance_) {
        lilv_instance_free(instance_);
    }
    if (world_) {
        lilv_world_free(world_);
    }
}

LV2_URID Lv2Instance::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<Lv2Instance*>(handle)->map(uri);
}

// A URID is the index of its URI in uriNames_, so the first URI mapped gets 1 and the same URI
// gets the same number again. Entries must not be removed or reordered, or numbers the plug-in has
// kept would name other URIs.
LV2_URID Lv2Instance::map(const char* uri) {
    const auto found = uris_.find(uri);
    if (found != uris_.end()) {
        return found->second;
    }
    const auto urid = static_cast<LV2_URID>(uriNames_.size());
    uriNames_.emplace_back(uri);
    uris_.emplace(uri, urid);
    return urid;
}

std::string Lv2Instance::unmap(LV2_URID urid) const {
    // Both 0 and a number that was not handed out give an empty string.
    return urid < uriNames_.size() ? uriNames_[urid] : std::string();
}

bool Lv2Instance::create(const std::string& bundle, const std::string& uri, double sampleRate,
                         const Lv2Features& features) {
    world_ = lilv_world_new();
    std::string folder = bundle;
    // lilv expects a bundle's URI to end in a slash; without it, the files named relative to the
    // bundle would resolve against the parent folder.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    LilvNode* bundleUri = lilv_new_file_uri(world_, nullptr, folder.c_str());
    lilv_world_load_plugin_classes(world_);
    lilv_world_load_bundle(world_, bundleUri);
    lilv_node_free(bundleUri);

    NodeList nodes(world_);
    const LilvPlugin* plugin =
        lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), nodes.uri(uri.c_str()));
    if (!plugin) {
        error_ = "no plug-in " + uri + " in " + bundle;
        return false;
    }

    // Kept in a member because the option below carries a pointer to the value, not the value
    // itself.
    maxBlock_ = features.maxBlockLength;
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t), map(LV2_ATOM__Int),
         &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature mapFeature = {LV2_URID__map, &uridMap_};
    const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature workerFeature = {LV2_WORKER__schedule, &schedule_};
    std::vector<const LV2_Feature*> list;
    // Each feature is offered only when asked for, so a caller can see how the plug-in behaves
    // without it.
    if (features.uridMap) {
        list.push_back(&mapFeature);
    }
    if (features.options) {
        list.push_back(&optionsFeature);
    }
    if (features.worker) {
        list.push_back(&workerFeature);
    }
    list.push_back(nullptr);
    instance_ = lilv_plugin_instantiate(plugin, sampleRate, list.data());
    if (!instance_) {
        error_ = "the plug-in refused to instantiate";
        return false;
    }

    const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(count, 0.0f);
    // lilv writes NaN for a port that declares no default; such a control starts at 0 below.
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    const LilvNode* audio = nodes.uri(LV2_CORE__AudioPort);
    const LilvNode* controlType = nodes.uri(LV2_CORE__ControlPort);
    const LilvNode* atom = nodes.uri(LV2_ATOM__AtomPort);
    const LilvNode* input = nodes.uri(LV2_CORE__InputPort);
    for (std::uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, audio)) {
            // Audio ports are only noted here, as their buffers are allocated once the number of
            // outputs is known.
            outputPorts_.push_back(i);
        } else if (lilv_port_is_a(plugin, port, controlType) && lilv_port_is_a(plugin, port, input)) {
            controlPorts_.push_back({i, lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                                     std::isnan(defaults[i]) ? 0.0f : defaults[i]});
        } else if (lilv_port_is_a(plugin, port, atom)) {
            lilv_instance_connect_port(instance_, i, sequence_.data());
        } else {
            // Whatever is left, an output control port for one, is connected to null.
            lilv_instance_connect_port(instance_, i, nullptr);
        }
    }
    // Connected in a second pass because the plug-in keeps the address of each value: a push_back
    // after connecting could move the ports and leave it with stale pointers. For the same reason
    // controlPorts_ must not grow later.
    for (Port& port : controlPorts_) {
        lilv_instance_connect_port(instance_, port.index, &port.value);
    }
    if (const LilvPort* port =
            lilv_plugin_get_port_by_designation(plugin, input, nodes.uri(LV2_CORE__freeWheeling))) {
        freeWheelingSymbol_ = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
    }
    // At least one frame is allocated for each output, even when the maximum block length is zero
    // or negative.
    outputs_.assign(outputPorts_.size(),
                    std::vector<float>(static_cast<std::size_t>(std::max(maxBlock_, 1))));
    for (std::size_t i = 0; i < outputPorts_.size(); ++i) {
        lilv_instance_connect_port(instance_, outputPorts_[i], outputs_[i].data());
    }
    return true;
}

bool Lv2Instance::setControl(const std::string& symbol, float value) {
    for (Port& port : controlPorts_) {
        if (port.symbol == symbol) {
            // The plug-in is connected to this float, so the write is all it takes; the next run
            // reads it.
            port.value = value;
            return true;
        }
    }
    return false;
}

bool Lv2Instance::setFreeWheeling(bool on) {
    // False when the plug-in designates no free-wheeling port, as create then left the symbol
    // empty.
    return !freeWheelingSymbol_.empty() && setControl(freeWheelingSymbol_, on ? 1.0f : 0.0f);
}

bool Lv2Instance::control(const std::string& symbol, float& value) const {
    for (const Port& port : controlPorts_) {
        if (port.symbol == symbol) {
            value = port.value;
            return true;
        }
    }
    return false;
}

LV2_Worker_Status Lv2Instance::scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                            const void* data) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The message is copied because the plug-in may reuse its memory once this returns. Null data
    // queues an empty message, whatever size says.
    static_cast<Lv2Instance*>(handle)->work_.emplace_back(bytes, bytes + (bytes ? size : 0));
    return LV2_WORKER_SUCCESS;
}

void Lv2Instance::runWork() {
    const auto* worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    std::vector<std::vector<unsigned char>> work;
    // The queue is swapped out first, so work that a message schedules in turn lands in work_ and
    // waits for the next runWork instead of changing the vector being walked.
    work.swap(work_);
    for (const std::vector<unsigned char>& message : work) {
        // Without a worker interface the messages are dropped. Responses are accepted but not
        // passed on to the plug-in.
        if (worker) {
            worker->work(
                lilv_instance_get_handle(instance_),
                [](LV2_Worker_Respond_Handle, std::uint32_t, const void*) { return LV2_WORKER_SUCCESS; },
                nullptr, static_cast<std::uint32_t>(message.size()), message.data());
        }
    }
}

void* Lv2Instance::handle() const {
    return lilv_instance_get_handle(instance_);
}

void Lv2Instance::activate() {
    lilv_instance_activate(instance_);
}

void Lv2Instance::deactivate() {
    lilv_instance_deactivate(instance_);
}

// Only stores the position; the next run sends it at frame 0. A second call before that run
// replaces the first, and negative beats leave the musical position out.
void Lv2Instance::setPosition(bool playing, std::int64_t frame, float tempo, double beats) {
    positionPending_ = true;
    positionPlaying_ = playing;
    positionFrame_ = frame;
    positionTempo_ = tempo;
    positionBeats_ = beats;
}

void Lv2Instance::run(std::uint32_t frames, const std::vector<Lv2Event>& midi) {
    // A block longer than the buffers makes them grow. Resizing can move the samples, so each port
    // is connected again, or the plug-in would write to freed memory.
    if (frames > outputs_.front().size()) {
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            outputs_[i].resize(frames);
            lilv_instance_connect_port(instance_, outputPorts_[i], outputs_[i].data());
        }
    }
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &uridMap_);
    // The sequence is rebuilt from the start of the buffer for every block, at the address create
    // connected, so the port needs no new connection.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence_.data()), kSequenceBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    if (positionPending_) {
        // Each position is sent once; later blocks carry none until setPosition is called again.
        positionPending_ = false;
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, positionPlaying_ ? 1.0f : 0.0f);
        lv2_atom_forge_key(&forge, map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, positionFrame_);
        lv2_atom_forge_key(&forge, map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, positionTempo_);
        if (positionBeats_ >= 0.0) {
            // Bars count from 0: 10 beats give bar 2 and, below, a bar beat of 10 - 2 * 4 = 2.
            const std::int64_t bar = static_cast<std::int64_t>(positionBeats_ / kBeatsPerBar);
            lv2_atom_forge_key(&forge, map(LV2_TIME__beat));
            lv2_atom_forge_double(&forge, positionBeats_);
            lv2_atom_forge_key(&forge, map(LV2_TIME__bar));
            lv2_atom_forge_long(&forge, bar);
            lv2_atom_forge_key(&forge, map(LV2_TIME__barBeat));
            lv2_atom_forge_float(
                &forge, static_cast<float>(positionBeats_ - static_cast<double>(bar) * kBeatsPerBar));
            lv2_atom_forge_key(&forge, map(LV2_TIME__beatsPerBar));
            lv2_atom_forge_float(&forge, static_cast<float>(kBeatsPerBar));
            lv2_atom_forge_key(&forge, map(LV2_TIME__beatUnit));
            lv2_atom_forge_int(&forge, 4);
        }
        lv2_atom_forge_pop(&forge, &object);
    }
    const LV2_URID midiType = map(LV2_MIDI__MidiEvent);
    // Events are written in the order given and not sorted, so the caller must pass them by
    // ascending frame, which an atom sequence requires.
    for (const Lv2Event& event : midi) {
        lv2_atom_forge_frame_time(&forge, event.frame);
        lv2_atom_forge_atom(&forge, static_cast<std::uint32_t>(event.bytes.size()), midiType);
        // The write also pads the body to a multiple of 8 bytes, so a 3-byte message takes 8 and
        // the next event starts where readers look for it.
        lv2_atom_forge_write(&forge, event.bytes.data(), static_cast<std::uint32_t>(event.bytes.size()));
    }
    // Closed only after the last event, because the sequence's size grows with what is written
    // while its frame is open.
    lv2_atom_forge_pop(&forge, &sequence);
    // Opened after the sequence is built, so the scope covers the plug-in's own run and not the
    // mapping and resizing above, which may allocate.
    const RealtimeScope realtime;
    lilv_instance_run(instance_, frames);
}

bool Lv2Instance::save(std::vector<StateProperty>& properties) {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    if (!state) {
        error_ = "the plug-in has no state interface";
        return false;
    }
    // Cleared only once the interface is found; a plug-in without one leaves the caller's list as
    // it was.
    properties.clear();
    SaveContext context{this, &properties};
    return state->save(lilv_instance_get_handle(instance_), &storeProperty, &context,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) == LV2_STATE_SUCCESS;
}

// Returns the plug-in's own status, where 0 is success, or -1 when it has no state interface and
// nothing was called.
int Lv2Instance::restore(const std::vector<StateProperty>& properties) {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    if (!state) {
        error_ = "the plug-in has no state interface";
        return -1;
    }
    RestoreContext context{this, &properties};
    return state->restore(lilv_instance_get_handle(instance_), &retrieveProperty, &context, 0, nullptr);
}

} // namespace kuvaro::host
