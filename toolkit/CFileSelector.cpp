// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CFileSelector.h"

#include "platform/NativeFileDialog.h"
#include "vst/AudioEffect.h"

#include <string>

namespace {

// A fixed-size text field of the record, which need not end in a NUL.
std::string field(const char* text, std::size_t size) {
    std::size_t length = 0;
    while (length < size && text[length]) {
        ++length;
    }
    return std::string(text, length);
}

// The selection record as a choice for the platform's dialog, which writes into the record's buffer.
int runPlatformDialog(VstFileSelect& select) {
    std::string filter;
    for (std::int32_t i = 0; select.fileTypes && i < select.nbFileTypes; ++i) {
        const VstFileType& type = select.fileTypes[i];
        std::string extension = field(type.unixType, sizeof type.unixType);
        if (extension.empty()) {
            extension = field(type.dosType, sizeof type.dosType);
        }
        filter += field(type.name, sizeof type.name) + '|' + (extension.empty() ? "*" : extension) + '|';
    }
    const std::string title = field(select.title, sizeof select.title);
    kuvaro::FileChoice choice;
    choice.title = title.c_str();
    choice.filter = filter.empty() ? nullptr : filter.c_str();
    choice.folder = select.initialPath;
    choice.save = select.command == kVstFileSave;
    choice.multiple = select.command == kVstMultipleFilesLoad;
    choice.directory = select.command == kVstDirectorySelect;
    choice.result = select.returnPath;
    choice.resultSize = select.sizeReturnPath > 0 ? static_cast<std::size_t>(select.sizeReturnPath) : 0;
    select.nbReturnPath = kuvaro::runNativeFileDialog(choice);
    return select.nbReturnPath;
}

} // namespace

CFileSelector::CFileSelector(AudioEffectX* effect) : effect(effect) {}

CFileSelector::~CFileSelector() {
    if (effect && hostSelect) {
        effect->closeFileSelector(hostSelect);
    }
}

int CFileSelector::run(VstFileSelect* select) {
    if (!select) {
        return 0;
    }
    select->nbReturnPath = 0;
    if (effect && effect->canHostDo("openFileSelector") == 1) {
        if (hostSelect) {
            effect->closeFileSelector(hostSelect);
            hostSelect = nullptr;
        }
        if (!effect->openFileSelector(select)) {
            return 0;
        }
        hostSelect = select;
        if (select->nbReturnPath > 0) {
            return select->nbReturnPath;
        }
        // Some hosts fill the path of a single choice without counting it.
        const bool single = select->command == kVstFileLoad || select->command == kVstFileSave;
        return single && select->returnPath && select->returnPath[0] ? 1 : 0;
    }
    return runPlatformDialog(*select);
}
