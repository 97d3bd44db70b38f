// SPDX-License-Identifier: GPL-2.0-or-later
// A content library over a content file made with the writer in a fresh folder, with settings in a folder of
// their own, the error box recorded instead of shown and every owner hook logged.
#pragma once

#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"
#include "record/SlotParameters.h"

#include "SampleFrames.h"
#include "support/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::test {

class ContentFixture : public ::testing::Test {
protected:
    ContentFixture()
        : config_("XDG_CONFIG_HOME", settings.path().string()),
          contentPath_("KUVARO_CONTENT_PATH", folder.path().string()), noDisplay_("DISPLAY", ""),
          noWayland_("WAYLAND_DISPLAY", "") {}

    std::string contentFile() const { return folder.file("KUVARO-DEMO.zbk"); }
    void writeContent(const ZbkWriter& writer) { ASSERT_TRUE(writer.write(contentFile())); }

    // The library as the plug-in object sets it up: every slot emptied, the folder read, the user bank
    // cleared.
    ContentLibrary& makeLibrary() {
        ContentHooks hooks;
        hooks.owner = this;
        hooks.stopHeldSlotVoices = [](void* owner, int slot) {
            auto* self = static_cast<ContentFixture*>(owner);
            self->log.push_back("held " + std::to_string(slot) + self->unguarded());
        };
        hooks.stopSampleVoices = [](void* owner, const LoadedSample& sample) {
            auto* self = static_cast<ContentFixture*>(owner);
            const auto index = &sample - self->library->samples().entries;
            self->log.push_back("stop " + std::to_string(index) +
                                (sample.data ? " with audio" : " no audio"));
        };
        hooks.setEditorCursor = [](void* owner, int kind) {
            auto* self = static_cast<ContentFixture*>(owner);
            self->log.push_back("cursor " + std::to_string(kind) + self->guarded());
        };
        hooks.convertLater = [](void* owner) {
            auto* self = static_cast<ContentFixture*>(owner);
            self->laterRequests.fetch_add(1);
            return self->convertsLater;
        };
        library = std::make_unique<ContentLibrary>(program, guard, hooks);
        library->setErrorBox({this, [](void* owner, const char* caption, const char* text) {
                                  static_cast<ContentFixture*>(owner)->boxes.push_back(std::string(caption) +
                                                                                       ": " + text);
                              }});
        for (int slot = 0; slot < kSlotCount; ++slot) {
            library->setSlotSample(slot, -1, -1, -1);
        }
        library->readContentPath();
        library->clearUserBank();
        log.clear();
        return *library;
    }

    // The library with its content read.
    ContentLibrary& loadedLibrary() {
        ContentLibrary& content = makeLibrary();
        EXPECT_TRUE(content.locateContent());
        EXPECT_TRUE(boxes.empty());
        return content;
    }

    // Voices stop while nothing renders: a stop outside the guard shows in the log.
    std::string unguarded() const { return guard.depth() > 0 ? "" : " UNGUARDED"; }
    // Samples are read and converted, between the wait cursor's 1 and 0, while blocks go on rendering: a
    // cursor shown under the guard shows in the log.
    std::string guarded() const { return guard.depth() > 0 ? " GUARDED" : ""; }

    int loadCount() const {
        int count = 0;
        for (const std::string& line : log) {
            count += line == "cursor 1";
        }
        return count;
    }

    TempFolder folder;
    TempFolder settings;
    Program program{};
    AudioGuard guard;
    std::unique_ptr<ContentLibrary> library;
    std::vector<std::string> log;
    std::vector<std::string> boxes;
    // Whether the owner offers a thread for conversions left for later (the test then runs convertAwaiting
    // itself), and how often a restore asked for one.
    bool convertsLater = false;
    std::atomic<int> laterRequests{0};

private:
    ScopedEnvironment config_;
    ScopedEnvironment contentPath_;
    // No test may open a real dialog, whatever the session it runs in.
    ScopedEnvironment noDisplay_;
    ScopedEnvironment noWayland_;
};

} // namespace kuvaro::test
