// SPDX-License-Identifier: GPL-2.0-or-later
// A VST 2 host that offers its file selector and answers it from a list, recording every selection record it
// gets; the content library reaches it as a VST 2 plug-in's host interface does.
#pragma once

#include "formats/vst2/VstFileSelector.h"
#include "record/InstrumentHost.h"
#include "vst/AudioEffect.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace kuvaro::test {

// Plays the host's side of a file dialog from a script, without opening a window. A choice handed
// to owner() travels through chooseFileThroughHost and the effect to the static callback, which
// finds the live FakeHost through current() and lets open() take the next answer. open() notes
// each request before answering it, so cancelled dialogs are recorded too. Since current() holds a
// single pointer, only one FakeHost may live at a time, and its answers must be queued before the
// dialog is asked for.
struct SeenSelection {
    std::int32_t command;
    std::string title;
    std::string initialPath;
    std::vector<VstFileType> types;
    bool callerBuffer;
};

class FakeHost {
public:
    // Each dialog takes the next answer: the chosen paths, or none for a cancelled dialog.
    std::deque<std::vector<std::string>> answers;
    std::vector<SeenSelection> seen;
    bool offersSelector = true;
    int closes = 0;

    // The body runs after effect_ is built, so a callback made during that construction would find
    // current() null; the audioMasterVersion branch answers without touching the host.
    FakeHost() : effect_(&FakeHost::callback, 1, 0), selectorHost_(effect_) { current() = this; }
    ~FakeHost() { current() = nullptr; }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    InstrumentHost* owner() { return &selectorHost_; }

private:
    // Only file choices reach this host; they go through its selector.
    class SelectorHost : public InstrumentHost {
    public:
        explicit SelectorHost(AudioEffectX& effect) : effect_(effect) {}
        void automate(std::int32_t, float) override {}
        void beginEdit(std::int32_t) override {}
        void endEdit(std::int32_t) override {}
        bool resizeWindow(int, int) override { return false; }
        HostTime time() override { return {}; }
        void stateRestored(const float*, const float*, std::int32_t) override {}
        int chooseFile(const FileChoice& choice) override { return chooseFileThroughHost(effect_, choice); }

    private:
        AudioEffectX& effect_;
    };

    // Returned by reference so that the constructor and destructor can assign the pointer the
    // static callback reads.
    static FakeHost*& current() {
        static FakeHost* host = nullptr;
        return host;
    }

    static VstIntPtr VSTCALLBACK callback(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void* ptr,
                                          float) {
        FakeHost* host = current();
        switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterCanDo:
            // In VST 2 terms 1 means yes and -1 means no; with offersSelector cleared, the
            // selector gets a no like any other ability.
            return host->offersSelector && std::strcmp(static_cast<const char*>(ptr), "openFileSelector") == 0
                       ? 1
                       : -1;
        case audioMasterOpenFileSelector:
            return host->open(*static_cast<VstFileSelect*>(ptr));
        case audioMasterCloseFileSelector:
            ++host->closes;
            host->lists_.clear();
            return 1;
        default:
            return 0;
        }
    }

    VstIntPtr open(VstFileSelect& select) {
        // Strings and types are copied, so a test can inspect them after the caller's record is
        // gone; a null initial path is kept as "".
        seen.push_back({select.command,
                        select.title,
                        select.initialPath ? select.initialPath : "",
                        {select.fileTypes, select.fileTypes + select.nbFileTypes},
                        select.returnPath != nullptr});
        // An empty queue cancels as an empty answer does, but only the latter is there to be
        // popped.
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) {
                answers.pop_front();
            }
            select.nbReturnPath = 0;
            return 0;
        }
        // Copied into a member because the pointers in lists_ point into these strings and must
        // outlive this call.
        paths_ = answers.front();
        answers.pop_front();
        if (select.command == kVstMultipleFilesLoad) {
            lists_.clear();
            for (std::string& path : paths_) {
                lists_.push_back(path.data());
            }
            select.returnMultiplePaths = lists_.data();
        } else {
            std::strncpy(select.returnPath, paths_[0].c_str(),
                         static_cast<std::size_t>(select.sizeReturnPath));
        }
        select.nbReturnPath = static_cast<std::int32_t>(paths_.size());
        return 1;
    }

    AudioEffectX effect_;
    SelectorHost selectorHost_;
    std::vector<std::string> paths_;
    std::vector<char*> lists_;
};

} // namespace kuvaro::test
