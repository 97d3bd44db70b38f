// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/lv2/Lv2Plugin.h"

#include "editor/OSEditor.h"
#include "formats/lv2/ParameterPorts.h"
#include "record/Program.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kuvaro::lv2 {
namespace {

// How many MIDI messages one pass over the event sequence collects on the stack (as the VST 2 side does).
constexpr int kMidiBatch = 256;

// Walks the host's null-terminated feature list and returns the data of the first entry whose URI
// matches. A null list counts as empty. Null also comes back when a feature is listed without
// data, so callers test one pointer for both cases.
const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

// Copied through memcpy because reading a float through an integer pointer breaks the aliasing
// rules. Comparing bits makes 0.0 and -0.0 different and a NaN equal to itself.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// An LV2 event's frame as a VST 2 event's deltaFrames: the same 32-bit range.
std::int32_t eventFrame(std::int64_t frames) {
    // Saturates where a plain cast would wrap: frame 5000000000 becomes 2147483647, not some
    // earlier frame.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        frames, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Reads a number atom of any of the four types as a double. False means missing, of another type,
// too short, or not finite; in the last case `value` has already been overwritten, so callers use
// it only after true.
bool numberOf(const LV2_Atom* atom, LV2_URID floatType, LV2_URID doubleType, LV2_URID intType,
              LV2_URID longType, double& value) {
    if (!atom) {
        return false;
    }
    if (atom->type == floatType && atom->size >= sizeof(float)) {
        value = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    } else if (atom->type == doubleType && atom->size >= sizeof(double)) {
        value = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    } else if (atom->type == intType && atom->size >= sizeof(std::int32_t)) {
        value = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    } else if (atom->type == longType && atom->size >= sizeof(std::int64_t)) {
        value = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    } else {
        return false;
    }
    return std::isfinite(value);
}

} // namespace

std::unique_ptr<Lv2Plugin> Lv2Plugin::create(double sampleRate, const LV2_Feature* const* features,
                                             std::string& refusal) {
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    if (!map || !map->map) {
        refusal = "the host offers no urid:map, which the plug-in needs to read MIDI and its state";
        return nullptr;
    }
    const float rate = static_cast<float>(sampleRate);
    // Tested on the float, since that is what the instrument receives: 1e-50 is positive as a
    // double but rounds to 0 and is refused. The negated comparison also catches NaN.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the sample rate %g Hz is not a positive number that a float can hold", sampleRate);
        refusal = text;
        return nullptr;
    }
    std::unique_ptr<Lv2Plugin> plugin(new Lv2Plugin(*map));
    plugin->instrument_->setSampleRate(rate);
    const auto* schedule = static_cast<const LV2_Worker_Schedule*>(feature(features, LV2_WORKER__schedule));
    // Kept only with a callable function, so activate and run need no more than schedule_ itself
    // to know that the host has a worker.
    if (schedule && schedule->schedule_work) {
        plugin->schedule_ = schedule;
    }
    if (const auto* options =
            static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options))) {
        const LV2_URID maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
        const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
        // The array ends at the entry with key 0. Only a 32-bit atom:Int maximum is taken; without
        // one, setBlockSize is not called here.
        for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
            if (o->key == maxBlock && o->type == intType && o->size == sizeof(std::int32_t) && o->value) {
                plugin->instrument_->setBlockSize(*static_cast<const std::int32_t*>(o->value));
            }
        }
    }
    return plugin;
}

Lv2Plugin::Lv2Plugin(const LV2_URID_Map& map) {
    const auto urid = [&map](const char* uri) { return map.map(map.handle, uri); };
    // Filled by position: the order must match the fields of Uris. All are the same integer type,
    // so a swapped pair would compile and quietly match the wrong atoms.
    uris_ = Uris{urid(LV2_ATOM__Blank),
                 urid(LV2_ATOM__Object),
                 urid(LV2_ATOM__Chunk),
                 urid(LV2_ATOM__String),
                 urid(LV2_ATOM__Float),
                 urid(LV2_ATOM__Double),
                 urid(LV2_ATOM__Int),
                 urid(LV2_ATOM__Long),
                 urid(LV2_MIDI__MidiEvent),
                 urid(LV2_TIME__Position),
                 urid(LV2_TIME__frame),
                 urid(LV2_TIME__speed),
                 urid(LV2_TIME__beatsPerMinute),
                 urid(kProgramKeyUri),
                 urid(kProgramNameKeyUri)};
    // The record behind handle(). Its functions capture nothing and take the plug-in as their
    // first argument, which lets them reach the private editor methods.
    access_.plugin = this;
    access_.open = [](void* p, void* parent, const UiLink& link) {
        return static_cast<Lv2Plugin*>(p)->openEditor(parent, link);
    };
    access_.close = [](void* p) { static_cast<Lv2Plugin*>(p)->closeEditor(); };
    access_.idle = [](void* p) { static_cast<Lv2Plugin*>(p)->idleEditor(); };
    access_.portEvent = [](void* p, std::uint32_t port, float value) {
        static_cast<Lv2Plugin*>(p)->portEvent(port, value);
    };
    access_.windowSize = [](void* p, int& width, int& height) {
        // An instrument that gives no size is reported as 0 x 0, so the caller never reads unset
        // numbers.
        if (!static_cast<Lv2Plugin*>(p)->instrument_->editorSize(width, height)) {
            width = height = 0;
        }
    };
    access_.setScale = [](void* p, double factor) {
        static_cast<Lv2Plugin*>(p)->instrument_->setEditorScale(factor);
    };
    // Made last: the instrument gets `this` as its host, and by now the URIDs and the access
    // record are filled in.
    instrument_ = std::make_unique<Instrument>(this, &createOSEditor);
}

Lv2Plugin::~Lv2Plugin() {
    // First, while the members that the instrument's calls to its host reach are whole.
    instrument_.reset();
}

Lv2Plugin* Lv2Plugin::fromHandle(LV2_Handle handle) {
    // The handle points at access_, not at the plug-in object, so it has to go through the
    // record's plugin pointer. Casting the handle straight to Lv2Plugin would give a wrong
    // address.
    return static_cast<Lv2Plugin*>(static_cast<EditorAccess*>(handle)->plugin);
}

// Stores addresses only; the values are read in run. With eight audio ports, port 1 is
// outputs_[0], port 8 is outputs_[7] and port 9 is controls_[0]. Indexes past the free-wheeling
// port are ignored. The event, control and free-wheeling pointers may be null, as run tests them
// before use.
void Lv2Plugin::connectPort(std::uint32_t port, void* data) {
    if (port == kEventPort) {
        events_ = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port >= kFirstAudioPort && port < kFirstAudioPort + kAudioPortCount) {
        outputs_[port - kFirstAudioPort] = static_cast<float*>(data);
    } else if (port >= kFirstControlPort && port < kFreeWheelingPort) {
        controls_[port - kFirstControlPort] = static_cast<const float*>(data);
    } else if (port == kFreeWheelingPort) {
        freeWheeling_ = static_cast<const float*>(data);
    }
}

void Lv2Plugin::activate() {
    if (schedule_) {
        // The result tells whether work is left for the host's worker. It is only noted here; the
        // next run does the asking.
        workWanted_.store(instrument_->resumeOnHostWorker(), std::memory_order_release);
    } else {
        instrument_->resume();
    }
}

LV2_Worker_Status Lv2Plugin::work() {
    // The scheduled message carries no information, as there is only this one job to do.
    instrument_->runResumeWork();
    return LV2_WORKER_SUCCESS;
}

void Lv2Plugin::deactivate() {
    instrument_->suspend();
}

void Lv2Plugin::run(std::uint32_t frames) {
    // Set only by activate when schedule_ exists, which is why schedule_ is used below without a
    // test.
    if (workWanted_.load(std::memory_order_acquire)) {
        // A full queue leaves the request for the next block.
        const std::uint32_t message = 0;
        if (schedule_->schedule_work(schedule_->handle, sizeof message, &message) == LV2_WORKER_SUCCESS) {
            workWanted_.store(false, std::memory_order_relaxed);
        }
    }
    // The order matters: port values first, then the events, which may move the transport, and
    // only then the copy that time() hands out. Copied earlier, the block would render with the
    // position of the previous one.
    applyControlPorts();
    readEvents();
    blockTime_ = transport_;
    if (freeWheeling_ && *freeWheeling_ > 0.5f) {
        // Set on the copy alone, so the flag vanishes with the next block once the port drops to
        // 0.5 or below.
        blockTime_.flags |= HostTime::kOffline;
    }
    // The instrument counts a block in 32-bit signed frames.
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::uint32_t>(frames, 1u << 30));
    instrument_->process(outputs_.data(), count);
    if (transport_.playing() && transport_.hasSamplePosition()) {
        // Carries the position on for blocks without a time:Position: at speed 1, a block of 512
        // frames takes 48000 to 48512. The next position event that holds a frame replaces the
        // sum.
        transport_.samplePosition += speed_ * static_cast<double>(frames);
    }
}

void Lv2Plugin::applyControlPorts() {
    // The exchange uses up the request. Ports as they stand are recorded and none is applied in
    // this block; from the next block on, only a port that moves away from its recorded value
    // counts as a change.
    if (adoptPorts_.exchange(false, std::memory_order_acquire)) {
        for (std::uint32_t i = 0; i < kControlPortCount; ++i) {
            if (controls_[i]) {
                seenPorts_[i] = bitsOf(*controls_[i]);
            }
        }
        portsSeen_ = true;
        return;
    }
    for (std::uint32_t i = 0; i < kControlPortCount; ++i) {
        if (!controls_[i]) {
            continue;
        }
        const float port = *controls_[i];
        const std::uint32_t bits = bitsOf(port);
        // portsSeen_ is needed because seenPorts_ starts as zeros, the bits of 0.0: without it, a
        // port that holds 0 at the first run would pass for unchanged and never reach the
        // instrument.
        if (portsSeen_ && bits == seenPorts_[i]) {
            continue;
        }
        // Recorded even when nothing is stored below, so the same value is not examined again in
        // each block.
        seenPorts_[i] = bits;
        const auto index = static_cast<std::int32_t>(i);
        // The port already shows what the instrument holds (its own edit coming back): nothing to store.
        if (bitsOf(portValueOf(index, instrument_->parameter(index))) != bits) {
            instrument_->setParameter(index, storedValueOf(index, port));
        }
    }
    portsSeen_ = true;
}

void Lv2Plugin::readEvents() {
    // Events past the block are queued as VST 2's are: the engine holds them for later blocks.
    if (!events_) {
        return;
    }
    // Hosts do not all keep the sequence 64-bit aligned: every header is copied out before it is read, and
    // an object is read from an aligned copy. A size beyond the sequence's end stops the reading there.
    const auto* base = reinterpret_cast<const std::uint8_t*>(events_);
    LV2_Atom sequence;
    std::memcpy(&sequence, base, sizeof sequence);
    // The atom's size counts what follows its 8-byte header. An empty sequence has size 8, the
    // sequence body alone: end is 16, equal to the first offset, and the loop does not start.
    const std::size_t end = sizeof(LV2_Atom) + sequence.size;
    std::size_t offset = sizeof(LV2_Atom) + sizeof(LV2_Atom_Sequence_Body);
    MidiMessage batch[kMidiBatch];
    int count = 0;
    while (offset + sizeof(LV2_Atom_Event) <= end) {
        LV2_Atom_Event event;
        std::memcpy(&event, base + offset, sizeof event);
        const std::uint8_t* body = base + offset + sizeof event;
        // Written as a subtraction so that a huge size cannot overflow a sum. The loop condition
        // has ensured that the right side is not negative.
        if (event.body.size > end - offset - sizeof event) {
            break;
        }
        // Moves on before the event is looked at, so that `continue` cannot stall the loop. Bodies
        // are padded to 8 bytes: a 3-byte MIDI message takes 16 + 8 = 24. Padding after the last
        // event may carry offset past end, which just ends the loop.
        offset += sizeof event + lv2_atom_pad_size(event.body.size);
        if (event.body.type == uris_.midiEvent) {
            // Channel messages of one to three bytes; system exclusive and real-time bytes are no MIDI
            // event a VST 2 host would pass either.
            if (event.body.size == 0 || event.body.size > 3 || body[0] < 0x80 || body[0] >= 0xF0) {
                continue;
            }
            batch[count++] = makeMidiMessage(eventFrame(event.time.frames), body, event.body.size);
            // A full batch goes out at once and collecting starts again, so no message is dropped
            // and their order is kept.
            if (count == kMidiBatch) {
                instrument_->processMidi(batch, count);
                count = 0;
            }
        } else if ((event.body.type == uris_.atomObject || event.body.type == uris_.atomBlank) &&
                   event.body.size >= sizeof(LV2_Atom_Object_Body) &&
                   event.body.size <= sizeof(objectCopy_) - sizeof(LV2_Atom)) {
            // Header and body are joined as one atom in the 1024-byte buffer. The size test above
            // leaves 1016 bytes for the body; larger objects are passed over.
            std::memcpy(objectCopy_.data(), &event.body, sizeof(LV2_Atom));
            std::memcpy(reinterpret_cast<std::uint8_t*>(objectCopy_.data()) + sizeof(LV2_Atom), body,
                        event.body.size);
            const auto& object = *reinterpret_cast<const LV2_Atom_Object*>(objectCopy_.data());
            if (object.body.otype == uris_.timePosition) {
                readPosition(object, event.time.frames);
            }
        }
    }
    // Hands over the last, partly filled batch.
    if (count > 0) {
        instrument_->processMidi(batch, count);
    }
}

void Lv2Plugin::readPosition(const LV2_Atom_Object& position, std::int64_t frame) {
    const LV2_Atom* atFrame = nullptr;
    const LV2_Atom* speed = nullptr;
    const LV2_Atom* tempo = nullptr;
    // Keys that the object lacks leave their pointers null. numberOf then returns false, and the
    // transport keeps what an earlier position said.
    lv2_atom_object_get(&position, uris_.timeFrame, &atFrame, uris_.timeSpeed, &speed, uris_.timeTempo,
                        &tempo, 0);
    double value = 0.0;
    // Speed comes before the frame, because the way back to the block's start is computed with the
    // new speed.
    if (numberOf(speed, uris_.atomFloat, uris_.atomDouble, uris_.atomInt, uris_.atomLong, value)) {
        speed_ = value;
        transport_.flags = value != 0.0 ? transport_.flags | HostTime::kPlaying
                                        : transport_.flags & ~std::uint32_t{HostTime::kPlaying};
    }
    if (numberOf(atFrame, uris_.atomFloat, uris_.atomDouble, uris_.atomInt, uris_.atomLong, value)) {
        // The position holds at the event's frame; the block's own start lies `frame` frames before it.
        transport_.samplePosition = value - speed_ * static_cast<double>(std::max<std::int64_t>(frame, 0));
        transport_.flags |= HostTime::kSamplePositionValid;
    }
    // A tempo of 0 or less is ignored and the last valid one stays.
    if (numberOf(tempo, uris_.atomFloat, uris_.atomDouble, uris_.atomInt, uris_.atomLong, value) &&
        value > 0.0) {
        transport_.tempo = value;
        transport_.flags |= HostTime::kTempoValid;
    }
}

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle state) {
    const void* chunk = nullptr;
    const std::size_t size = instrument_->getChunk(&chunk);
    const std::uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status = store(state, uris_.programKey, chunk, size, uris_.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) {
        return status;
    }
    // One byte longer than the field and zeroed, so the text is terminated even when the name
    // fills its field completely.
    char name[sizeof(Program::name) + 1] = {};
    std::memcpy(name, static_cast<const Program*>(chunk)->name, sizeof(Program::name));
    return store(state, uris_.programNameKey, name, std::strlen(name) + 1, uris_.atomString, flags);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state) {
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* chunk = retrieve(state, uris_.programKey, &size, &type, &flags);
    if (!chunk) {
        return LV2_STATE_ERR_NO_PROPERTY;
    }
    if (type != uris_.atomChunk) {
        return LV2_STATE_ERR_BAD_TYPE;
    }
    instrument_->setChunk(chunk, size);
    // Set once the new state is in place. It matters most before the first run, when portsSeen_ is
    // still false: each connected port would count as new, and the host's old values would
    // overwrite what was just restored.
    adoptPorts_.store(true, std::memory_order_release);
    return LV2_STATE_SUCCESS;
}

// --- InstrumentHost ---

void Lv2Plugin::automate(std::int32_t index, float value) {
    // Without an open editor nothing is sent. The range test keeps an index from landing on the
    // free-wheeling port or beyond.
    if (linked_ && link_.write && index >= 0 && index < static_cast<std::int32_t>(kControlPortCount)) {
        const float port = portValueOf(index, value);
        // Protocol 0 with four bytes is LV2's plain float write to a control port, so the value
        // goes out in the port's unit, not as stored.
        link_.write(link_.controller, controlPortOf(index), sizeof port, 0, &port);
    }
}

void Lv2Plugin::beginEdit(std::int32_t index) {
    if (linked_ && link_.touch && index >= 0 && index < static_cast<std::int32_t>(kControlPortCount)) {
        // Paired with the false in endEdit; between the two the host knows that the user holds the
        // control.
        link_.touch->touch(link_.touch->handle, controlPortOf(index), true);
    }
}

void Lv2Plugin::endEdit(std::int32_t index) {
    if (linked_ && link_.touch && index >= 0 && index < static_cast<std::int32_t>(kControlPortCount)) {
        link_.touch->touch(link_.touch->handle, controlPortOf(index), false);
    }
}

bool Lv2Plugin::resizeWindow(int width, int height) {
    // ui_resize answers 0 for success. Without a link or the feature the result is false.
    return linked_ && link_.resize && link_.resize->ui_resize(link_.resize->handle, width, height) == 0;
}

HostTime Lv2Plugin::time() {
    // The copy run made, so the answer does not change within a block; between blocks it is that
    // of the last one.
    return blockTime_;
}

void Lv2Plugin::stateRestored(const float* before, const float* after, std::int32_t count) {
    const std::int32_t ports = std::min(count, static_cast<std::int32_t>(kControlPortCount));
    for (std::int32_t i = 0; i < ports; ++i) {
        if (bitsOf(before[i]) != bitsOf(after[i])) {
            // One bit per parameter: index 37 is bit 5 of word 1. Marks add up over several
            // restores until idleEditor sends them.
            untold_[static_cast<std::size_t>(i) / 32].fetch_or(1u << (i % 32), std::memory_order_relaxed);
        }
    }
}

int Lv2Plugin::chooseFile(const FileChoice&) {
    // LV2 has no file selector of the host's for a plug-in's own files.
    return kNoHostSelector;
}

// --- the UI's side ---

bool Lv2Plugin::openEditor(void* parent, const UiLink& link) {
    // Set before the editor opens, so that calls the instrument makes to its host while opening
    // already find the link. A failed opening turns linked_ off again.
    link_ = link;
    linked_ = true;
    if (!instrument_->openEditor(parent)) {
        linked_ = false;
        return false;
    }
    return true;
}

void Lv2Plugin::closeEditor() {
    // Closed before the link is dropped, so that an edit ended by the closing can still be told to
    // the host.
    instrument_->closeEditor();
    linked_ = false;
    link_ = UiLink{};
}

void Lv2Plugin::idleEditor() {
    instrument_->idleEditor();
    // Leaves before any mark is taken: changes restored while no UI can write wait for an idle
    // call that can send them.
    if (!linked_ || !link_.write) {
        return;
    }
    // A restored state's values, as a VST 2 host hears of them after setChunk: the host's ports follow.
    for (std::size_t word = 0; word < untold_.size(); ++word) {
        // Takes and clears the word in one step; a mark set during the loop stays for the next
        // idle call.
        std::uint32_t bits = untold_[word].exchange(0, std::memory_order_relaxed);
        while (bits) {
            const int bit = std::countr_zero(bits);
            // Clears the lowest set bit: 10100 gives bit 2 and leaves 10000.
            bits &= bits - 1;
            const auto index = static_cast<std::int32_t>(word * 32 + static_cast<std::size_t>(bit));
            // Sends the value held now, so a parameter changed again since the restore is told at
            // its latest.
            automate(index, instrument_->parameter(index));
        }
    }
}

void Lv2Plugin::portEvent(std::uint32_t port, float value) {
    // A host that stops running the plug-in while its UI is open still moves the editor with its ports.
    if (port < kFirstControlPort || port >= kFreeWheelingPort) {
        return;
    }
    const auto index = static_cast<std::int32_t>(port - kFirstControlPort);
    // Stops the echo of automate: a value that the editor wrote and the host sends back has the
    // same bits and is not stored again, which also spares it the rounding of a conversion there
    // and back.
    if (bitsOf(portValueOf(index, instrument_->parameter(index))) != bitsOf(value)) {
        instrument_->setParameter(index, storedValueOf(index, value));
    }
}

} // namespace kuvaro::lv2
