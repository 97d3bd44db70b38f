// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/NativeFileDialog.h"

#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

namespace kuvaro {
namespace {

// "name\0pattern\0" per file type and one more NUL at the end; Windows file names ignore case.
std::string filterText(const FileChoice& choice) {
    std::string filter;
    for (const FileType& type : fileTypesOf(choice.filter)) {
        const std::string pattern = type.extension == "*" ? "*.*" : "*." + type.extension;
        // The NULs are added as chars; a "\0" literal would count as an empty string and add
        // nothing. A type without a name shows its pattern instead.
        filter += (type.name.empty() ? pattern : type.name) + '\0' + pattern + '\0';
    }
    return filter.empty() ? std::string() : filter + '\0';
}

// With several files the dialog answers "folder\0name\0name\0\0", with one file just its full path.
std::vector<std::string> chosenPaths(const char* buffer, bool multiple) {
    std::vector<std::string> parts;
    // Each step passes one string and its NUL; an empty string ends the list.
    for (const char* part = buffer; *part; part += std::strlen(part) + 1) {
        parts.push_back(part);
        if (!multiple) {
            break;
        }
    }
    // A single file picked in a multiple dialog is already a full path and needs no folder.
    if (parts.size() <= 1) {
        return parts;
    }
    std::string folder = parts.front();
    // A drive's root, such as "C:\", already ends in a backslash. Otherwise "C:\s", "a.fxp",
    // "b.fxp" become "C:\s\a.fxp" and "C:\s\b.fxp".
    if (folder.back() != '\\') {
        folder += '\\';
    }
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        paths.push_back(folder + parts[i]);
    }
    return paths;
}

int selectFolder(const FileChoice& choice, const std::string& title) {
    BROWSEINFOA browse{};
    char name[MAX_PATH] = {};
    // The dialog writes the display name here and expects room for MAX_PATH characters; the path
    // itself comes from the returned list.
    browse.pszDisplayName = name;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&browse);
    if (!list) {
        return 0;
    }
    char path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListA(list, path) != FALSE;
    // The list belongs to the caller and is freed whether or not it gave a path.
    CoTaskMemFree(list);
    return ok ? storeSelectedPaths(choice, {path}) : 0;
}

} // namespace

int runNativeFileDialog(const FileChoice& choice) {
    if (choice.result && choice.resultSize > 0) {
        choice.result[0] = 0;
    }
    if (!choice.result || choice.resultSize < 2) {
        return 0;
    }
    const std::string title = choice.title ? choice.title : "";
    if (choice.directory) {
        return selectFolder(choice, title);
    }
    const bool multiple = choice.multiple;
    // multiple wins over save, as on the other platform.
    const bool save = choice.save && !multiple;
    const std::string filter = filterText(choice);
    // Several names share one buffer, hence the larger size. The zero fill matters too: a first
    // byte of 0 means no file name is proposed.
    std::vector<char> buffer(multiple ? 32768 : MAX_PATH, 0);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    // The dialog gets bare pointers, so filter, title and buffer must stay alive and unchanged
    // until it returns.
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = choice.folder && *choice.folder ? choice.folder : nullptr;
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // With OFN_EXPLORER a multiple selection comes back separated by NULs, as chosenPaths expects;
    // the old style uses spaces.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (save) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST;
    }
    if (multiple) {
        dialog.Flags |= OFN_ALLOWMULTISELECT;
    }
    const BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    // FALSE stands for a cancelled dialog and for an error alike, such as a selection too long for
    // the buffer.
    if (!chosen) {
        return 0;
    }
    return storeSelectedPaths(choice, chosenPaths(buffer.data(), multiple));
}

bool nativeFileDialogAvailable() {
    return true;
}

std::size_t maxPathLength() {
    return MAX_PATH - 1;
}

} // namespace kuvaro
