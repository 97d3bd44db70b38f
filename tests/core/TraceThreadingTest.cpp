// SPDX-License-Identifier: GPL-2.0-or-later
// Audio threads handing trace lines over while a control thread writes its own and theirs.
#include "record/AudioThreads.h"
#include "record/Trace.h"
#include "support/StderrCapture.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

// Four threads marked as audio threads and one unmarked control thread each write 300 numbered
// lines at the same time. Once all have joined and the trace is flushed, the captured stderr is
// sorted by message. Audio lines may go missing if a dropped-lines message accounts for them,
// while control lines must all arrive.
TEST(TraceThreading, EveryHandedOverLineIsWrittenWholeInOrderOrCounted) {
    constexpr int kAudioThreads = 4;
    constexpr int kLinesEach = 300;
    test::TempFolder folder;
    test::ScopedEnvironment wanted{"KUVARO_TRACE", "1"};
    test::StderrCapture capture(folder.file("stderr"));

    std::vector<std::thread> threads;
    for (int t = 0; t < kAudioThreads; ++t) {
        threads.emplace_back([t] {
            markAudioThread();
            for (int i = 0; i < kLinesEach; ++i) {
                traceMessage("audio %d %d\n", t, i);
                if (i % 16 == 0) {
                    std::this_thread::yield();
                }
            }
        });
    }
    threads.emplace_back([] {
        for (int i = 0; i < kLinesEach; ++i) {
            traceMessage("control %d\n", i);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Flushing after the joins means no thread can still hand a line over, so the capture read
    // next is complete.
    traceFlush();

    std::istringstream lines(capture.written());
    int lastAudio[kAudioThreads] = {-1, -1, -1, -1};
    int audioLines = 0, dropped = 0, lastControl = -1;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t close = line.find("] ");
        ASSERT_TRUE(line.front() == '[' && close != std::string::npos) << line;
        const std::string message = line.substr(close + 2);
        int t = 0, i = 0, n = 0;
        if (std::sscanf(message.c_str(), "audio %d %d", &t, &i) == 2) {
            ASSERT_TRUE(t >= 0 && t < kAudioThreads) << line;
            // Drops leave gaps, so 0, 1, 5 passes, while a repeated or late line fails.
            EXPECT_GT(i, lastAudio[t]) << line;
            lastAudio[t] = i;
            ++audioLines;
        } else if (std::sscanf(message.c_str(), "trace: %d lines from an audio thread dropped", &n) == 1) {
            dropped += n;
        } else {
            ASSERT_EQ(std::sscanf(message.c_str(), "control %d", &i), 1) << line;
            // The control thread gets no such allowance: its numbers must follow without a gap.
            EXPECT_EQ(i, lastControl + 1) << line;
            lastControl = i;
        }
    }
    EXPECT_EQ(audioLines + dropped, kAudioThreads * kLinesEach);
    EXPECT_EQ(lastControl, kLinesEach - 1);
}

} // namespace
} // namespace kuvaro
