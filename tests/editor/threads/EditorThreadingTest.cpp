// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's window on the user-interface thread while the host's audio thread renders, plays notes, moves
// the shown slot's markers with controllers and re-applies the program with a program change (which reaches
// the editor's setParameter on the audio thread). Run under ThreadSanitizer, this shows that what the two
// sides share goes through atomics or the guard.
#include "editor/EditorFixture.h"

#include <atomic>
#include <thread>

namespace kuvaro::test {

TEST_F(EditorTest, IdleClicksAndReopeningRaceNothingWithTheAudioThread) {
    open();
    click(layout::kTagExpandBar);
    std::atomic<bool> running{true};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        const unsigned char messages[4][3] = {{0x90, 36, 100}, {0xB0, 16, 40}, {0xC0, 0, 0}, {0x80, 36, 0}};
        for (int block = 0; running.load(); ++block) {
            const unsigned char* m = messages[block % 4];
            OneMidiEvent event(m[0], m[1], m[2]);
            plugin->processEvents(event.list());
            plugin->processReplacing(nullptr, pointers.data(), 128);
        }
    });
    for (int round = 0; round < 6; ++round) {
        clickKey(round % 4);                                 // queues notes, selects a user slot
        input().click(cellPoint(layout::kTagSampleList, 0)); // the browse bank's first row
        run();
        for (int i = 0; i < 20; ++i) {
            editor->idle();
        }
        editor->close();
        open(); // expanded again, as it was closed
    }
    running.store(false);
    audio.join();
    EXPECT_TRUE(editor->isWindowOpen());
}

} // namespace kuvaro::test
