// SPDX-License-Identifier: GPL-2.0-or-later
// The audio path allocates nothing: every heap allocation of this program is counted while processMidi
// and process run with 48 sounding, filtered voices.
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
// These glibc entry points reach the heap directly. The replacements below need them because a
// call to malloc from inside operator new would land in the counted malloc and count one
// allocation twice.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Process-wide rather than per thread, so an allocation made by any thread while this is true adds
// to the total.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Runs inside every allocating replacement, so it must not allocate itself. Relaxed order is
// enough for a plain tally.
void count() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// A zero-byte request still has to yield a non-null pointer from operator new, hence the minimum
// of 1.
void* allocate(std::size_t size) {
    count();
    void* p = __libc_malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    count();
    void* p = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

extern "C" {
// Defined in the program, this takes the place of the library's malloc, so allocations that bypass
// operator new are counted as well.
void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
// Counts one per call, even when the block is resized in place.
void* realloc(void* pointer, std::size_t size) {
    count();
    return __libc_realloc(pointer, size);
}
// Releases are not counted; the total covers allocation requests only.
void free(void* pointer) {
    __libc_free(pointer);
}
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The nothrow forms report failure by returning null, so they cannot go through allocate(), which
// throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
// Every form of delete ends in __libc_free, since plain and aligned blocks come from the same
// heap; size and alignment are not needed.
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}

namespace kuvaro::test {
namespace {

// The owner is the Program registered with the handler. The value written is what the test later
// reads to prove that the handler ran.
void noAllocationHandler(void* owner, int) {
    static_cast<Program*>(owner)->setParam(0, Volum, 0.7f);
}

// Guards the next test: a total of 0 there means something only if the replacements are really in
// use. One malloc and one new give 2.
TEST(RealtimeAllocation, CountingSeesAnAllocation) {
    allocations = 0;
    counting = true;
    void* p = std::malloc(16);
    auto* q = new int(3);
    counting = false;
    std::free(p);
    delete q;
    EXPECT_EQ(allocations.load(), 2);
}

TEST(RealtimeAllocation, BlocksWith48FilteredVoicesAllocateNothing) {
    EngineFixture fx;
    fx.engine->setSampleRate(48000.0f);
    fx.engine->setProgramChangeHandler(noAllocationHandler, &fx.program);
    // The differing moduli mix the settings: slot 15 is reversed and one-shot (15 % 3 and 15 % 5
    // are 0), slot 16 neither. Content at 44100 Hz on a 48000 Hz host makes the voices resample.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        fx.loadSlot(slot, SampleShape{4000 + slot * 17, true, 44100, static_cast<std::uint32_t>(slot)});
        fx.setParam(slot, FltAc, 1.0f);
        fx.setParam(slot, FltTp, static_cast<float>(slot % 4));
        fx.setParam(slot, FltSl, static_cast<float>(slot % 2));
        fx.setParam(slot, Reson, 0.7f);
        fx.setParam(slot, Cutof, 0.6f);
        fx.setParam(slot, Rever, slot % 3 == 0 ? 1.0f : 0.0f);
        fx.setParam(slot, PbMde, slot % 5 == 0 ? 1.0f : 0.0f);
        fx.setParam(slot, Relea, 0.2f);
        fx.setParam(slot, Outpu, static_cast<float>(slot % 4));
    }
    fx.clearOutputs(512);
    MidiList start;
    // 48 notes, 36 to 83, one per frame from frame 0 to 47.
    for (int note = 36; note <= 83; ++note) {
        start.add(note - 36, 0x90, note, 100);
    }
    MidiList playing;
    for (int i = 0; i < 12; ++i) {
        // Frames ascend throughout: each round spans 8 frames and the next starts 40 later, so the
        // last event falls at 11 * 40 + 8 = 448, ahead of the program change at 500 and inside the
        // 512-frame block.
        playing.add(i * 40, 0x90, 36 + (i * 7) % 48, 90)
            .add(i * 40 + 3, 0x80, 36 + (i * 5) % 48, 0)
            .add(i * 40 + 5, 0xB0, 74, (i * 11) % 128)
            .add(i * 40 + 6, 0xB0, 71, (i * 13) % 128)
            .add(i * 40 + 7, 0xB0, 16 + i, 64)
            .add(i * 40 + 8, 0xE0, 0, 64);
    }
    playing.add(500, 0xC0, 0, 0);
    MidiList panic;
    panic.add(0, 0xB0, 121, 0).add(1, 0xB0, 123, 0);

    // Samples, outputs and MIDI lists are all built by now, so their allocations stay out of the
    // total.
    allocations = 0;
    counting = true;
    fx.engine->processMidi(start.messages(), start.count());
    fx.engine->process(fx.outputs(), 512);
    for (int block = 0; block < 200; ++block) {
        fx.engine->processMidi(playing.messages(), playing.count());
        fx.engine->keyboardNote(60 + block % 24, block % 2 ? 0.0f : 1.0f);
        fx.engine->process(fx.outputs(), 512);
    }
    // Taken before the all-notes-off message, which would release the voices being counted.
    const int sounding = kVoiceCount - countVoices(*fx.engine, VoiceState::Idle);
    fx.engine->processMidi(panic.messages(), panic.count());
    fx.engine->process(fx.outputs(), 512);
    // Switched off before the checks, because the test framework may allocate when it reports.
    counting = false;

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GE(sounding, 40) << "the blocks really rendered a full set of voices";
    EXPECT_EQ(fx.program.param(0, Volum), 0.7f) << "the program change went through";
}

} // namespace
} // namespace kuvaro::test
