// SPDX-License-Identifier: GPL-2.0-or-later
// What the content tool prints of a library's names: a hostile library cannot send a terminal its own
// control sequences (colours, a cleared screen, a changed window title, a rewritten line).
#include "ContentToolRun.h"
#include "content/ZbkWriter.h"
#include "tools/zbk/LibraryInspector.h"

#include <gtest/gtest.h>

namespace kuvaro::zbk {
namespace {

TEST(ContentToolText, ControlCharactersAndBrokenUtf8AreShownEscaped) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Funk Kit 96", "Funk Kit 96"},
        {"Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\xa5\x81",
         "Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\xa5\x81"},             // UTF-8 as it is
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"}, // C0 controls
        {"tab\there\rcr\nnl", "tab\\x09here\\x0dcr\\x0anl"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\xc2\\x9b31m"}, // C1 control, encoded in UTF-8
        {"raw\x9b"
         "31m",
         "raw\\x9b31m"},                    // C1 control as a bare byte
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},   // the first character after the C1 block
        {"cut\xe2\x99", "cut\\xe2\\x99"},   // a sequence cut short
        {"long\xc0\xaf", "long\\xc0\\xaf"}, // an overlong '/'
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"back\\x1b", "back\\\\x1b"}, // a backslash cannot fake an escape
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableText(c.name), c.shown) << c.shown;
    }
}

TEST(ContentToolText, ListAndVerifyPrintNoControlBytes) {
    test::TempFolder folder;
    const std::string file = folder.file("hostile.zbk");
    ZbkWriter writer;
    writer.addCategory("\x1b[31mRed");
    writer.addSubCategory(0, "Sub\x07");
    writer.addSample(0, 0, {"\x1b]0;title\x07", 120.0f, 44100, false}, {std::vector<std::int16_t>(10, 1)});
    ASSERT_TRUE(writer.write(file));
    for (const char* command : {"list", "verify"}) {
        SCOPED_TRACE(command);
        const ToolRun run = runTool(std::string(command) + " " + file, folder);
        ASSERT_EQ(run.status, 0) << run.output;
        for (const char byte : run.output) {
            EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
        }
    }
    const ToolRun run = runTool("list " + file, folder);
    EXPECT_NE(run.output.find("\\x1b[31mRed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sub\\x07"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\\x1b]0;title\\x07"), std::string::npos) << run.output;
}

} // namespace
} // namespace kuvaro::zbk
