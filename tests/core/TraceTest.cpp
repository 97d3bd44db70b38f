// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/Trace.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace kuvaro {
namespace {

// Captures what the trace writes to standard error.
std::string captureTrace(const std::string& message) {
    std::fflush(stderr);
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    traceMessage("%s", message.c_str());
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    return out;
}

TEST(Trace, LineFormatAndLengthLimit) {
    const std::string line = captureTrace("OS::resume()\n");
    // "[seconds.milliseconds] message", three digits of milliseconds.
    const std::size_t close = line.find("] ");
    ASSERT_NE(close, std::string::npos) << line;
    const std::size_t dot = line.find('.');
    EXPECT_EQ(line.front(), '[');
    EXPECT_EQ(close - dot, 4u) << line;
    EXPECT_GT(dot, 1u) << line;
    EXPECT_EQ(line.find_first_not_of("0123456789.", 1), close) << line;
    EXPECT_EQ(line.substr(close + 2), "OS::resume()\n");

    const std::string longLine = captureTrace(std::string(400, 'x'));
    EXPECT_EQ(longLine.size(), 255u);
    EXPECT_EQ(longLine.front(), '[');
}

} // namespace
} // namespace kuvaro
