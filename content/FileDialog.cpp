// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/FileDialog.h"

#include "platform/NativeFileDialog.h"
#include "platform/SelectedPaths.h"
#include "vst/AudioEffect.h"
#include "vst/VstFileSelect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

constexpr int kMaxFileTypes = 16;

void copyText(char* target, std::size_t size, const std::string& text) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = 0;
}

// "name|ext|name|ext|": one file type per pair, up to the first pair without an extension.
int fileTypes(const char* filter, VstFileType* types) {
    int count = 0;
    if (filter) {
        const std::string text = filter;
        std::size_t start = 0;
        while (count < kMaxFileTypes) {
            const std::size_t nameEnd = text.find('|', start);
            if (nameEnd == std::string::npos) {
                break;
            }
            const std::size_t extensionEnd = text.find('|', nameEnd + 1);
            const std::string extension = text.substr(
                nameEnd + 1, (extensionEnd == std::string::npos ? text.size() : extensionEnd) - nameEnd - 1);
            if (extension.empty()) {
                break;
            }
            VstFileType& type = types[count++];
            type = VstFileType{};
            copyText(type.name, sizeof type.name, text.substr(start, nameEnd - start));
            copyText(type.macType, sizeof type.macType, "." + extension);
            copyText(type.dosType, sizeof type.dosType, extension);
            copyText(type.unixType, sizeof type.unixType, extension);
            if (extensionEnd == std::string::npos) {
                break;
            }
            start = extensionEnd + 1;
        }
    }
    if (count == 0) {
        types[0] = VstFileType{};
        copyText(types[0].name, sizeof types[0].name, "all");
        copyText(types[0].dosType, sizeof types[0].dosType, "*");
        copyText(types[0].unixType, sizeof types[0].unixType, "*");
        count = 1;
    }
    return count;
}

// The host's selector. With several files the host hands over its own list, copied here into result.
int runHostSelector(AudioEffectX& owner, VstFileSelect& select, char* result, std::size_t resultSize) {
    const bool multiple = select.command == kVstMultipleFilesLoad;
    if (multiple) {
        select.returnPath = nullptr;
        select.sizeReturnPath = 0;
    }
    if (!owner.openFileSelector(&select)) {
        return 0;
    }
    int count = 0;
    if (multiple) {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; select.returnMultiplePaths && i < select.nbReturnPath; ++i) {
            if (select.returnMultiplePaths[i]) {
                paths.push_back(select.returnMultiplePaths[i]);
            }
        }
        VstFileSelect copy{};
        copy.command = kVstMultipleFilesLoad;
        copy.returnPath = result;
        copy.sizeReturnPath = static_cast<std::int32_t>(resultSize);
        count = storeSelectedPaths(copy, paths);
    } else {
        result[resultSize - 1] = 0;
        count = select.nbReturnPath > 0 && result[0] ? 1 : 0;
        if (count == 0) {
            result[0] = 0;
        }
    }
    owner.closeFileSelector(&select);
    return count;
}

} // namespace

const char* lastPathSeparator(const char* path) {
    const char* separator = nullptr;
    for (const char* c = path; *c; ++c) {
        if (*c == '/' || *c == '\\' || *c == ':') {
            separator = c;
        }
    }
    return separator;
}

bool FileDialog::available() const {
    return (owner_ && owner_->canHostDo("openFileSelector") == 1) || nativeFileDialogAvailable();
}

void FileDialog::setFolder(const char* text) {
    copyText(folder_, sizeof folder_, text ? text : "");
}

int FileDialog::run(char* result, std::size_t resultSize, const char* title, const char* filter, bool save,
                    bool multiple) {
    if (!result || resultSize < 2) {
        return -1;
    }
    result[0] = 0;
    VstFileType types[kMaxFileTypes];
    VstFileSelect select{};
    select.command = multiple ? kVstMultipleFilesLoad : save ? kVstFileSave : kVstFileLoad;
    select.type = kVstFileType;
    copyText(select.title, sizeof select.title, title ? title : save && !multiple ? "Save" : "Load");
    select.initialPath = folder_;
    select.returnPath = result;
    select.sizeReturnPath = static_cast<std::int32_t>(std::min<std::size_t>(resultSize, 1 << 30));
    select.nbFileTypes = fileTypes(filter, types);
    select.fileTypes = types;

    const int count = owner_ && owner_->canHostDo("openFileSelector") == 1
                          ? runHostSelector(*owner_, select, result, resultSize)
                          : runNativeFileDialog(select);
    if (count > 0) {
        const char* cut = lastPathSeparator(result);
        copyText(folder_, sizeof folder_,
                 cut ? std::string(result, static_cast<std::size_t>(cut - result)) : std::string());
    }
    return count;
}

} // namespace kuvaro
