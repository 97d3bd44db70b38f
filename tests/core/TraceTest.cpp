// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Trace.h"
#include "record/AudioThreads.h"
#include "support/StderrCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

// Checks the trace output by redirecting standard error to a file in a temporary folder and
// reading back what was written. Lines from an ordinary thread appear at once, while those from a
// thread marked as audio are held until another thread traces or someone flushes. The messages
// helper strips the varying time stamps so that the tests can compare exact text. Tracing is
// switched on for every test through the environment, and a test that wants silence overrides it
// in an inner scope.
class TraceTest : public ::testing::Test {
protected:
    // Captures what the trace writes to standard error.
    std::string captureTrace(const std::string& message) {
        test::StderrCapture capture(folder.file("stderr"));
        // Passed as an argument, not as the format, so a percent sign in the message stays plain
        // text.
        traceMessage("%s", message.c_str());
        return capture.written();
    }

    test::TempFolder folder;
    test::ScopedEnvironment wanted{"KUVARO_TRACE", "1"};
};

// The lines of captured output with their time stamps checked and taken off.
std::vector<std::string> messages(const std::string& output) {
    std::vector<std::string> found;
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find('\n', start);
        // The newline stays with its line; a last line without one runs to the end of the output.
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        const std::size_t close = line.find("] ");
        EXPECT_EQ(line.front(), '[') << line;
        EXPECT_NE(close, std::string::npos) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789.", 1), close) << line;
        // Without the check, npos + 2 would wrap round to 1 and cut off the first character of a
        // malformed line.
        found.push_back(close == std::string::npos ? line : line.substr(close + 2));
        start = end;
    }
    return found;
}

TEST_F(TraceTest, LineFormatAndLengthLimit) {
    const std::string line = captureTrace("OS::resume()\n");
    // "[seconds.milliseconds] message", three digits of milliseconds.
    const std::size_t close = line.find("] ");
    ASSERT_NE(close, std::string::npos) << line;
    const std::size_t dot = line.find('.');
    EXPECT_EQ(line.front(), '[');
    // In "[12.345] " the dot is at 3 and the bracket at 7: a difference of 4 means exactly three
    // digits.
    EXPECT_EQ(close - dot, 4u) << line;
    EXPECT_GT(dot, 1u) << line;
    EXPECT_EQ(line.find_first_not_of("0123456789.", 1), close) << line;
    EXPECT_EQ(line.substr(close + 2), "OS::resume()\n");

    const std::string longLine = captureTrace(std::string(400, 'x'));
    // The limit counts the time stamp as well, so fewer than 255 of the 400 characters survive.
    EXPECT_EQ(longLine.size(), 255u);
    EXPECT_EQ(longLine.front(), '[');
}

TEST_F(TraceTest, EveryLineOfAMessageHasItsTimeStamp) {
    // A final newline starts no further line, so "\n\n" gives two, yet an empty message still gets
    // a stamp of its own.
    const struct {
        const char* message;
        std::vector<std::string> lines;
    } cases[] = {
        {"showError: KUVARO critical error: Couldn't locate KUVARO-DEMO.ZBK-file!\nPlease locate the file "
         "manually.\n",
         {"showError: KUVARO critical error: Couldn't locate KUVARO-DEMO.ZBK-file!\n",
          "Please locate the file manually.\n"}},
        {"a\nb", {"a\n", "b"}},
        {"\n\n", {"\n", "\n"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messages(captureTrace(c.message)), c.lines) << c.message;
    }
}

TEST_F(TraceTest, QuietUnlessKuvaroTraceIsSet) {
    {
        test::ScopedEnvironment unset("KUVARO_TRACE");
        EXPECT_EQ(captureTrace("OS::resume()\n"), "");
    }
    {
        // An empty value counts as unset. Since output returns further down in the same process,
        // the setting cannot be remembered from the first call.
        test::ScopedEnvironment empty("KUVARO_TRACE", "");
        EXPECT_EQ(captureTrace("OS::resume()\n"), "");
    }
    EXPECT_NE(captureTrace("OS::resume()\n"), "");
}

TEST_F(TraceTest, AudioThreadLinesWaitForTheNextLineOfAnotherThread) {
    test::StderrCapture capture(folder.file("stderr"));
    std::thread audio([] {
        markAudioThread();
        EXPECT_TRUE(onAudioThread());
        traceMessage("OS::resume()\n");
        traceMessage("first\nsecond\n");
    });
    audio.join();
    // The mark belongs to the thread that set it, not to the process.
    EXPECT_FALSE(onAudioThread());
    // The audio thread has already ended, so its held lines must outlive it.
    EXPECT_EQ(capture.written(), "");

    traceMessage("OS::setSampleRate(%f)\n", 48000.0);
    // Held lines come out first and in their order, ahead of the line that triggered the writing.
    EXPECT_EQ(messages(capture.written()), (std::vector<std::string>{"OS::resume()\n", "first\n", "second\n",
                                                                     "OS::setSampleRate(48000.000000)\n"}));
}

TEST_F(TraceTest, HandOverBeyondItsRoomDropsAndSaysSo) {
    test::StderrCapture capture(folder.file("stderr"));
    std::thread audio([] {
        markAudioThread();
        for (int i = 0; i < 40; ++i) {
            traceMessage("line %d\n", i);
        }
    });
    audio.join();
    traceMessage("after\n");
    const std::vector<std::string> lines = messages(capture.written());
    // 32 held lines, one notice for the 8 dropped and the closing line make 34. The earliest lines
    // are kept and the latest lost.
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], "line 0\n");
    EXPECT_EQ(lines[31], "line 31\n");
    EXPECT_EQ(lines[32], "trace: 8 lines from an audio thread dropped\n");
    EXPECT_EQ(lines[33], "after\n");
}

TEST_F(TraceTest, FlushWritesHandedOverLinesFromAnyThread) {
    test::StderrCapture capture(folder.file("stderr"));
    std::thread audio([&] {
        markAudioThread();
        traceMessage("OS::~OS()\n");
        EXPECT_EQ(capture.written(), "");
        // An explicit flush writes the held lines even when the audio thread itself calls it.
        traceFlush();
    });
    audio.join();
    EXPECT_EQ(messages(capture.written()), std::vector<std::string>{"OS::~OS()\n"});
}

} // namespace
} // namespace kuvaro
