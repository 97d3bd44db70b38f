// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/VstFileSelector.h"

#include "vst/AudioEffect.h"
#include "vst/VstFileSelect.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

void copyText(char* target, std::size_t size, const std::string& text) {
    // Text that is too long is cut to size - 1 characters and still ends in a NUL.
    std::snprintf(target, size, "%s", text.c_str());
}

// The selection record for the choice: its command, title, folder, result buffer and the filter's file types
// (into types, kMaxFileTypes of room).
void describeFileChoice(const FileChoice& choice, VstFileSelect& select, VstFileType* types) {
    select = VstFileSelect{};
    // The first flag set wins, in this order: a choice with both multiple and save set becomes
    // kVstMultipleFilesLoad.
    select.command = choice.directory  ? kVstDirectorySelect
                     : choice.multiple ? kVstMultipleFilesLoad
                     : choice.save     ? kVstFileSave
                                       : kVstFileLoad;
    select.type = kVstFileType;
    copyText(select.title, sizeof select.title, choice.title ? choice.title : "");
    // The record borrows the folder and result pointers, so the choice must outlive it.
    select.initialPath = const_cast<char*>(choice.folder);
    select.returnPath = choice.result;
    // The field is a signed 32-bit count; the cap at 1 << 30 keeps a huge buffer size from turning
    // negative.
    select.sizeReturnPath = static_cast<std::int32_t>(std::min<std::size_t>(choice.resultSize, 1 << 30));
    const std::vector<FileType> fileTypes = fileTypesOf(choice.filter);
    for (std::size_t i = 0; i < fileTypes.size(); ++i) {
        VstFileType& type = types[i];
        type = VstFileType{};
        const FileType& fileType = fileTypes[i];
        copyText(type.name, sizeof type.name, fileType.name);
        // Every file: no Mac type, "*" for the others.
        if (fileType.extension != "*") {
            // An extension "wav" gives ".wav" here and plain "wav" in the two fields below.
            copyText(type.macType, sizeof type.macType, "." + fileType.extension);
        }
        copyText(type.dosType, sizeof type.dosType, fileType.extension);
        copyText(type.unixType, sizeof type.unixType, fileType.extension);
    }
    select.nbFileTypes = static_cast<std::int32_t>(fileTypes.size());
    select.fileTypes = types;
}

} // namespace

int chooseFileThroughHost(AudioEffectX& effect, const FileChoice& choice) {
    // Only a definite yes counts; a "don't know" (0) is treated like a no.
    if (effect.canHostDo("openFileSelector") != 1) {
        return InstrumentHost::kNoHostSelector;
    }
    VstFileType types[kMaxFileTypes];
    VstFileSelect select;
    describeFileChoice(choice, select, types);
    char* result = choice.result;
    const std::size_t resultSize = choice.resultSize;
    // For several files the host supplies its own path list, so it gets no buffer to fill.
    if (choice.multiple) {
        select.returnPath = nullptr;
        select.sizeReturnPath = 0;
    }
    if (!effect.openFileSelector(&select)) {
        return 0;
    }
    int count = 0;
    if (choice.multiple) {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; select.returnMultiplePaths && i < select.nbReturnPath; ++i) {
            if (select.returnMultiplePaths[i]) {
                // Copied into strings, because the host's list may be gone after
                // closeFileSelector.
                paths.push_back(select.returnMultiplePaths[i]);
            }
        }
        count = storeSelectedPaths(choice, paths);
    } else {
        // Ends the text even if the host filled the whole buffer; resultSize must be at least 1.
        result[resultSize - 1] = 0;
        count = select.nbReturnPath > 0 && result[0] ? 1 : 0;
        if (count == 0) {
            // A count of 0 leaves an empty result, not a stray path.
            result[0] = 0;
        }
    }
    // Comes last, once the host's results have been read; a selector that did not open returned
    // earlier without it.
    effect.closeFileSelector(&select);
    return count;
}

} // namespace kuvaro
