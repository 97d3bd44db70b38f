// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/FileSelection.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kuvaro {
namespace {

// Turns a file choice into a selection record whose title and type texts are copied into
// fixed-size fields, while its folder, result buffer and type array stay pointers to the caller's
// memory. The filter is parsed straight into the caller's type array, and the number of types
// found goes into the record beside that array.
void copyText(char* target, std::size_t size, const std::string& text) {
    // Longer text is cut to leave room for the terminating zero: a size of 8 keeps 7 bytes. The
    // size must be at least 1, or the subtraction wraps round.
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
            // For "WAV|wav|AIFF|aif|" the first pass finds bars at 3 and 7, takes "wav", and the
            // next starts at 8.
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
            // A last pair without its closing bar still counts; no text is left after it.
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

} // namespace

void describeFileChoice(const FileChoice& choice, VstFileSelect& select, VstFileType* types) {
    select = VstFileSelect{};
    // A multiple choice wins over save when both are set.
    select.command = choice.multiple ? kVstMultipleFilesLoad : choice.save ? kVstFileSave : kVstFileLoad;
    select.type = kVstFileType;
    copyText(select.title, sizeof select.title, choice.title ? choice.title : "");
    select.initialPath = const_cast<char*>(choice.folder);
    select.returnPath = choice.result;
    // The cap keeps the size positive in 32 bits: 3 GiB would otherwise turn negative.
    select.sizeReturnPath = static_cast<std::int32_t>(std::min<std::size_t>(choice.resultSize, 1 << 30));
    select.nbFileTypes = fileTypes(choice.filter, types);
    select.fileTypes = types;
}

} // namespace kuvaro
