// SPDX-License-Identifier: GPL-2.0-or-later
// resume on a thread other than the one that created the plug-in, as a host may call it from its audio
// thread: there it only resets the voices and asks for the content work, which a worker does (the content
// read, the browse bank filled) and the creating thread completes (the error box and the dialog).
#include "PluginThreadsFixture.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace kuvaro {
namespace {

using test::Blocks;
using test::MidiList;
using test::PluginThreads;

// Where the error boxes were shown.
class BoxThreads {
public:
    explicit BoxThreads(OS& plugin) {
        plugin.instrument().content().setErrorBox({this, [](void* context, const char*, const char*) {
                                                       auto* self = static_cast<BoxThreads*>(context);
                                                       const std::lock_guard<std::mutex> lock(self->mutex_);
                                                       self->threads_.push_back(std::this_thread::get_id());
                                                   }});
    }
    std::vector<std::thread::id> threads() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

bool browseBankFilled(OS& plugin) {
    const SlotSelection& first = plugin.instrument().program().selections[kBrowseBankFirst];
    const LoadedSample* sample = plugin.instrument().content().samples().findLoadedSample(first);
    return first.isLoadable() && sample && sample->data;
}

TEST_F(PluginThreads, ResumeOnTheAudioThreadLeavesTheContentToTheCreatingThread) {
    PlayerPlugin plugin{test::quietHost};
    std::thread audio([&] {
        plugin.resume();
        Blocks output;
        for (int block = 0; block < 20; ++block) {
            output.render(plugin);
        }
    });
    audio.join();
    // The creating thread's next call waits for the worker's part or does it itself.
    plugin.instrument().completeDeferredResume();
    EXPECT_TRUE(plugin.instrument().content().contentLoaded());
    EXPECT_TRUE(browseBankFilled(plugin));
    EXPECT_EQ(plugin.instrument().program().selections[kBrowseBankFirst].tempo, test::kTestSampleTempo);
}

// A scanning host resumes on one thread and closes at once: the worker may still be filling the browse bank,
// and what it reaches (the editor, for the wait cursor) must stay until it has finished. The sanitizers
// judge this one.
TEST_F(PluginThreads, ThePluginMayGoWhileTheWorkerFillsTheBrowseBank) {
    for (int round = 0; round < 10; ++round) {
        auto plugin = std::make_unique<PlayerPlugin>(test::quietHost);
        std::thread audio([&] { plugin->resume(); });
        audio.join();
        plugin.reset();
    }
}

TEST_F(PluginThreads, TheWorkerFillsTheBrowseBankWhileBlocksRender) {
    PlayerPlugin plugin{test::quietHost};
    bool sounded = false;
    bool silencedByResume = false;
    std::thread audio([&] {
        plugin.resume();
        MidiList list;
        Blocks output;
        // Silence until the worker has filled the bank; then note 36 plays its first slot.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int block = 0; !sounded && std::chrono::steady_clock::now() < deadline; ++block) {
            if (block % 16 == 0) {
                list.add(0, 0x90, 36, 100);
                test::sendMidi(plugin, list);
            }
            sounded = output.render(plugin);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A later resume there, with the content read, stops what sounds before the next block.
        plugin.resume();
        silencedByResume = !output.render(plugin);
    });
    audio.join();
    EXPECT_TRUE(sounded) << "the browse bank was never filled";
    EXPECT_TRUE(silencedByResume);
    EXPECT_TRUE(browseBankFilled(plugin));
}

// Whichever comes first, the worker's browse bank or the restore, the restored state is what stays.
TEST_F(PluginThreads, AChunkRestoredMeanwhileWins) {
    for (int round = 0; round < 4; ++round) {
        PlayerPlugin plugin{test::quietHost};
        Program state = test::testProgram(); // an empty browse bank, the sample in slot 24
        std::thread audio([&] {
            plugin.resume();
            Blocks output;
            for (int block = 0; block < 50; ++block) {
                output.render(plugin);
            }
            plugin.resume();
        });
        std::thread host([&] {
            if (round % 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            plugin.setChunk(&state, sizeof state, false);
        });
        audio.join();
        host.join();
        plugin.instrument().completeDeferredResume();
        EXPECT_TRUE(plugin.instrument().content().contentLoaded());
        void* data = nullptr;
        plugin.getChunk(&data, false);
        EXPECT_EQ(std::memcmp(data, &state, sizeof state), 0) << round;
        const LoadedSample* sample =
            plugin.instrument().content().samples().findLoadedSample(state.selections[kUserBankFirst]);
        ASSERT_TRUE(sample && sample->data) << round;
    }
}

TEST_F(PluginThreads, WithoutContentTheBoxComesOnTheCreatingThreadOnly) {
    test::ScopedEnvironment missing{"KUVARO_CONTENT_PATH", folder.file("no-content") + "/"};
    PlayerPlugin plugin{test::quietHost};
    const BoxThreads boxes(plugin);
    std::thread audio([&] {
        plugin.resume();
        Blocks output;
        for (int block = 0; block < 20; ++block) {
            EXPECT_FALSE(output.render(plugin));
        }
        plugin.resume();
    });
    audio.join();
    EXPECT_TRUE(boxes.threads().empty());
    EXPECT_FALSE(plugin.instrument().content().locateCancelled());

    // Any host call on the creating thread: the box, then the dialog (none here, so the locating is
    // cancelled), then the empty browse bank.
    plugin.dispatcher(effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(boxes.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(plugin.instrument().content().locateCancelled());

    // Later resumes, on either thread, show nothing more.
    std::thread again([&] { plugin.resume(); });
    again.join();
    plugin.dispatcher(effGetProgram, 0, 0, nullptr, 0.0f);
    plugin.resume();
    EXPECT_EQ(boxes.threads().size(), 1u);
    EXPECT_FALSE(plugin.instrument().program().selections[kBrowseBankFirst].isLoadable());
}

} // namespace
} // namespace kuvaro
