// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/FileDialog.h"

#include "platform/NativeFileDialog.h"
#include "record/InstrumentHost.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kuvaro {
namespace {

// Offers a file choice to the host's selector, else to the platform's dialog, and keeps the folder
// of the first chosen file for the next run unless setFolder replaces it.
void copyText(char* target, std::size_t size, const std::string& text) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = 0;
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

void FileDialog::setFolder(const char* text) {
    copyText(folder_, sizeof folder_, text ? text : "");
}

int FileDialog::run(char* result, std::size_t resultSize, const char* title, const char* filter, bool save,
                    bool multiple) {
    if (!result || resultSize < 2) {
        return -1;
    }
    result[0] = 0;
    FileChoice choice;
    choice.title = title ? title : save && !multiple ? "Save" : "Load";
    choice.filter = filter;
    choice.folder = folder_;
    choice.save = save;
    choice.multiple = multiple;
    choice.result = result;
    choice.resultSize = resultSize;

    int count = host_ ? host_->chooseFile(choice) : InstrumentHost::kNoHostSelector;
    // Only this value moves on to the platform's dialog: a cancel in the host's selector (0) is
    // final and opens no second one.
    if (count == InstrumentHost::kNoHostSelector) {
        count = nativeFileDialogAvailable() ? runNativeFileDialog(choice) : kNoDialog;
    }
    if (count > 0) {
        // With several paths the scan stops at the first NUL, so the first file decides:
        // C:\KUVARO\a.zbk leaves C:\KUVARO, a bare name leaves an empty folder.
        const char* cut = lastPathSeparator(result);
        copyText(folder_, sizeof folder_,
                 cut ? std::string(result, static_cast<std::size_t>(cut - result)) : std::string());
    }
    return count;
}

} // namespace kuvaro
