// SPDX-License-Identifier: GPL-2.0-or-later
// A FIFO where the plug-in expects a file of its own (a kept conversion, the settings file, the content file)
// is refused at once: an ordinary open would wait for a writer forever, and the host with it.
#include "CacheFixture.h"
#include "content/Catalogue.h"
#include "platform/Registry.h"
#include "support/FifoWait.h"

#include <functional>
#include <sys/stat.h>

namespace kuvaro {
namespace {

namespace fs = std::filesystem;

class NonRegularFile : public test::CacheFixture {
protected:
    void SetUp() override { writeContent(); }
};

TEST_F(NonRegularFile, FifoInPlaceOfAFileOfOursIsRefusedAtOnce) {
    const fs::path settings = fs::path(content.file("config")) / "KUVARO" / "settings.ini";
    const SlotSelection selection = test::selectionOf(0, 0, 0, 100.0f);
    const struct {
        const char* what;
        std::function<fs::path()> fifoPath; // where the FIFO goes, after any set-up
        std::function<void()> check;        // runs against the FIFO; its expectations say what came of it
    } cases[] = {
        {"a kept conversion",
         [&] {
             auto first = instance();
             EXPECT_NE(first->library.acquireSample(selection), nullptr);
             first->library.releaseSample(selection);
             const std::vector<fs::path> kept = keptFiles();
             EXPECT_EQ(kept.size(), 1u);
             return kept.empty() ? cacheFolder() / "none.kvc" : kept[0];
         },
         [&] {
             // Converted again, and kept again as a file of its own in the FIFO's place.
             auto again = instance();
             EXPECT_NE(again->library.acquireSample(selection), nullptr);
             EXPECT_EQ(again->library.sampleCache().hits(), 0u);
             EXPECT_EQ(again->library.sampleCache().stores(), 1u);
             again->library.releaseSample(selection);
         }},
        {"the settings file",
         [&] {
             EXPECT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, "/old/"));
             return settings;
         },
         [&] {
             char text[kRegistryTextSize];
             EXPECT_FALSE(readRegistryString(kSettingsKeyPath, kContentPathValue, text));
             EXPECT_STREQ(text, "");
             // Written, the setting takes the FIFO's place and reads back.
             EXPECT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, "/new/"));
             EXPECT_TRUE(readRegistryString(kSettingsKeyPath, kContentPathValue, text));
             EXPECT_STREQ(text, "/new/");
         }},
        {"the content file", [&] { return fs::path(contentFile()); },
         [&] { EXPECT_FALSE(Catalogue().readContentDirectory(contentFile().c_str())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path fifo = c.fifoPath();
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
        EXPECT_TRUE(test::returnsWithoutWaiting(fifo, c.check)) << "waited on the FIFO " << fifo;
        fs::remove(fifo);
    }
}

} // namespace
} // namespace kuvaro
