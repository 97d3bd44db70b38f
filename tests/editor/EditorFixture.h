// SPDX-License-Identifier: GPL-2.0-or-later
// The real plug-in object with its real editor open in a headless window, on a small content library, with a
// host that records what the plug-in tells it (automation, edit gestures, window sizes) and answers the
// file selector with a chosen path. Tests drive the window with the toolkit's scripted input and judge the
// plug-in: its parameters, its chunk and the notes its keys queued.
#pragma once

#include "editor/EditorLayout.h"
#include "editor/OSEditor.h"
#include "editor/controls/BrowserList.h"
#include "engine/EventQueue.h"
#include "formats/vst2/PlayerPlugin.h"
#include "support/OneMidiEvent.h"
#include "support/PixelDifference.h"
#include "support/TempFolder.h"
#include "toolkit/CFrame.h"
#include "toolkit/ControlLookup.h"
#include "toolkit/headless/HeadlessBackend.h"

#include "content/ZbkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::test {

namespace layout = kuvaro::layout;

// What the host heard from the plug-in.
struct RecordingHost {
    struct Call {
        std::int32_t opcode;
        std::int32_t index;
        VstIntPtr value;
        float opt;
    };
    std::vector<Call> calls;
    bool acceptsResize = true;
    // The transport the host gives, null for none; a host with one renders offline.
    VstTimeInfo* time = nullptr;
    // False: a host without a file selector of its own.
    bool offersFileSelector = true;
    // The path the host's file selector "chooses"; empty: the user cancels.
    std::string chosenPath;
    int fileSelections = 0;
    // What the last selection asked for: its title, command and first file type.
    std::string selectTitle;
    std::int32_t selectCommand = -1;
    std::string selectTypeName;
    std::string selectTypeExtension;

    static inline RecordingHost* current = nullptr;

    static VstIntPtr VSTCALLBACK callback(AEffect*, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                          void* ptr, float opt) {
        if (opcode == audioMasterVersion) {
            return 2400;
        }
        RecordingHost* host = current;
        if (!host) {
            return 0;
        }
        host->calls.push_back({opcode, index, value, opt});
        switch (opcode) {
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(host->time);
        case audioMasterGetCurrentProcessLevel:
            return host->time ? kVstProcessLevelOffline : 0;
        case audioMasterSizeWindow:
            return host->acceptsResize ? 1 : 0;
        case audioMasterCanDo:
            return host->offersFileSelector && ptr &&
                           std::strcmp(static_cast<const char*>(ptr), "openFileSelector") == 0
                       ? 1
                       : 0;
        case audioMasterOpenFileSelector: {
            ++host->fileSelections;
            auto* select = static_cast<VstFileSelect*>(ptr);
            if (!select) {
                return 0;
            }
            host->selectTitle = select->title;
            host->selectCommand = select->command;
            if (select->nbFileTypes > 0 && select->fileTypes) {
                host->selectTypeName = select->fileTypes[0].name;
                host->selectTypeExtension = select->fileTypes[0].dosType;
            }
            if (host->chosenPath.empty()) {
                return 0;
            }
            std::snprintf(select->returnPath, static_cast<std::size_t>(select->sizeReturnPath), "%s",
                          host->chosenPath.c_str());
            select->nbReturnPath = 1;
            return 1;
        }
        default:
            return 0;
        }
    }

    std::vector<Call> of(std::int32_t opcode) const {
        std::vector<Call> found;
        for (const Call& c : calls) {
            if (c.opcode == opcode) {
                found.push_back(c);
            }
        }
        return found;
    }
    // The parameter indices of the calls with this opcode, in order.
    std::vector<std::int32_t> indices(std::int32_t opcode) const {
        std::vector<std::int32_t> found;
        for (const Call& c : of(opcode)) {
            found.push_back(c.index);
        }
        return found;
    }
};

// A content library described by its sample counts: categories by name, each with sub-categories by name
// and sample count. Samples are short mono tones at 120 bpm (the second sub-category's stereo), so loading
// and converting them takes little time.
struct LibraryLayout {
    struct Sub {
        std::string name;
        int samples;
    };
    struct Category {
        std::string name;
        std::vector<Sub> subs;
    };
    std::vector<Category> categories;
    int frames = 11025;
    // False: no content file at all.
    bool file = true;
};

inline LibraryLayout smallLibrary() {
    return {{{"Drums", {{"Breaks", 5}, {"Fills", 3}}}, {"bass", {{"Lines", 2}}}, {"Empty", {}}}, 11025};
}

inline bool writeLibrary(const LibraryLayout& library, const std::string& path) {
    if (!library.file) {
        return true;
    }
    ZbkWriter writer;
    for (const LibraryLayout::Category& category : library.categories) {
        const int c = writer.addCategory(category.name);
        for (std::size_t u = 0; u < category.subs.size(); ++u) {
            const int s = writer.addSubCategory(c, category.subs[u].name);
            for (int i = 0; i < category.subs[u].samples; ++i) {
                ZbkSampleInfo info;
                info.name = category.subs[u].name + " " + std::to_string(i);
                info.tempo = 120.0f;
                std::vector<std::int16_t> tone(static_cast<std::size_t>(library.frames));
                for (std::size_t f = 0; f < tone.size(); ++f) {
                    tone[f] = static_cast<std::int16_t>(12000.0 * std::sin(0.01 * (i + 1) * double(f)) *
                                                        (1.0 - double(f) / double(tone.size())));
                }
                std::vector<std::vector<std::int16_t>> channels{tone};
                if (u == 1) {
                    channels.push_back(tone);
                }
                writer.addSample(c, s, info, channels);
            }
        }
    }
    return writer.write(path + "/KUVARO-DEMO.zbk");
}

class EditorTest : public ::testing::Test {
protected:
    explicit EditorTest(const LibraryLayout& library = smallLibrary()) {
        std::filesystem::create_directories(folder.file("library"));
        libraryWritten = writeLibrary(library, folder.file("library"));
        RecordingHost::current = &host;
        plugin = std::make_unique<PlayerPlugin>(&RecordingHost::callback);
        plugin->resume();
        editor = plugin->osEditor();
        editor->setErrorBox({&messages, [](void* context, const char* caption, const char* text) {
                                 static_cast<std::vector<std::string>*>(context)->push_back(
                                     std::string(caption) + ": " + text);
                             }});
    }
    ~EditorTest() override {
        plugin.reset();
        RecordingHost::current = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(libraryWritten); }

    // Opens the window (headless) and shows it once.
    void open() {
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
    }
    CFrame* frame() const { return editor->getFrame(); }
    HeadlessBackend& input() const { return *headlessBackendOf(frame()); }
    // Delivers the script, then idles twice as a host would.
    void run() {
        input().run(*frame());
        editor->idle();
        editor->idle();
    }

    // The n-th view of the frame (attached ones only) with this tag.
    template <class View = CControl> View* view(int tag, int n = 0) const {
        return dynamic_cast<View*>(findControl(*frame(), tag, n));
    }
    CPoint centre(const CView* v) const {
        const CRect& r = v->getViewSize();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void click(int tag, int buttons = kLButton, int n = 0) {
        CControl* target = view(tag, n);
        ASSERT_NE(target, nullptr) << "no view with tag " << tag;
        input().click(centre(target), buttons);
        run();
    }
    // A click on key i (0..23) low on the key, where the velocity is high and no neighbour lies.
    CPoint keyPoint(int i) const {
        const layout::KeyGeometry g = layout::keyGeometry(i);
        if (g.black) {
            return CPoint((g.rect.left + g.rect.right) / 2, g.rect.bottom - 3);
        }
        return CPoint(g.rect.left + 10, g.rect.bottom - 3);
    }
    void clickKey(int i, int buttons = kLButton) {
        input().click(keyPoint(i), buttons);
        run();
    }
    // The middle of cell `index` of a list (tag 375 or 376), as it is scrolled now.
    CPoint cellPoint(int listTag, int index) const;

public:
    float param(int slot, SlotParam p) const { return plugin->getParameter(parameterIndex(slot, p)); }
    const SlotSelection& selection(int slot) const { return plugin->instrument().program().selections[slot]; }

protected:
    // The notes the editor queued since the last call, as (note, velocity) with velocity 0 for note-offs:
    // a block of no frames moves them into the event queue, a copy of which reads them, and a block of
    // sound then plays them, which empties the queue.
    struct Note {
        int note;
        float velocity;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> queuedNotes() {
        plugin->instrument().engine().process(nullptr, 0);
        EventQueue queue = plugin->instrument().engine().queue();
        std::vector<Note> notes;
        for (; queue.frontEvent(); queue.popEvent()) {
            const QueuedEvent& e = *queue.frontEvent();
            notes.push_back({e.note, e.kind == kEventNoteOn ? e.value : 0.0f});
        }
        render(1);
        return notes;
    }
    // A MIDI message as the host sends it, for the next block.
    void hostMidi(int status, int data1, int data2) {
        OneMidiEvent event(status, data1, data2);
        plugin->processEvents(event.list());
    }
    // Renders blocks, as the host's audio thread would.
    void render(int blocks, int frames = 512) {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(static_cast<std::size_t>(frames)));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        for (int i = 0; i < blocks; ++i) {
            plugin->processReplacing(nullptr, pointers.data(), frames);
        }
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("library") + "/"};
    ScopedEnvironment noDisplay{"DISPLAY", ""};
    RecordingHost host;
    std::vector<std::string> messages;
    bool libraryWritten = false;
    std::unique_ptr<PlayerPlugin> plugin;
    OSEditor* editor = nullptr;
};

inline CPoint EditorTest::cellPoint(int listTag, int index) const {
    const auto* list = view<BrowserList>(listTag);
    const CRect& r = list->getViewSize();
    const int k = index - list->getFirstVisible();
    const int column = k % list->getColumns();
    const int row = k / list->getColumns();
    // Right of the row icon, so that a click chooses without playing.
    return CPoint(r.left + column * list->getColumnWidth() + list->getColumnWidth() / 2,
                  r.top + row * list->getRowHeight() + list->getRowHeight() / 2);
}

} // namespace kuvaro::test
