// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/NativeFileDialog.h"

#include "platform/SelectedPaths.h"
#include "vst/VstFileSelect.h"

#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

namespace kuvaro {
namespace {

std::string field(const char* text, std::size_t size) {
    std::size_t length = 0;
    while (length < size && text[length]) {
        ++length;
    }
    return std::string(text, length);
}

// "name\0pattern\0" per file type and one more NUL at the end; Windows file names ignore case.
std::string filterText(const VstFileSelect& select) {
    std::string filter;
    for (std::int32_t i = 0; select.fileTypes && i < select.nbFileTypes; ++i) {
        const VstFileType& type = select.fileTypes[i];
        const std::string extension = field(type.dosType, sizeof type.dosType);
        const std::string pattern = extension.empty() || extension == "*" ? "*.*" : "*." + extension;
        std::string name = field(type.name, sizeof type.name);
        filter += (name.empty() ? pattern : name) + '\0' + pattern + '\0';
    }
    return filter.empty() ? std::string() : filter + '\0';
}

// With several files the dialog answers "folder\0name\0name\0\0", with one file just its full path.
std::vector<std::string> chosenPaths(const char* buffer, bool multiple) {
    std::vector<std::string> parts;
    for (const char* part = buffer; *part; part += std::strlen(part) + 1) {
        parts.push_back(part);
        if (!multiple) {
            break;
        }
    }
    if (parts.size() <= 1) {
        return parts;
    }
    std::string folder = parts.front();
    if (folder.back() != '\\') {
        folder += '\\';
    }
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        paths.push_back(folder + parts[i]);
    }
    return paths;
}

int selectFolder(VstFileSelect& select, const std::string& title) {
    BROWSEINFOA browse{};
    char name[MAX_PATH] = {};
    browse.pszDisplayName = name;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&browse);
    if (!list) {
        return 0;
    }
    char path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListA(list, path) != FALSE;
    CoTaskMemFree(list);
    return ok ? storeSelectedPaths(select, {path}) : 0;
}

} // namespace

int runNativeFileDialog(VstFileSelect& select) {
    select.nbReturnPath = 0;
    if (select.returnPath && select.sizeReturnPath > 0) {
        select.returnPath[0] = 0;
    }
    if (!select.returnPath || select.sizeReturnPath < 2) {
        return 0;
    }
    const std::string title = field(select.title, sizeof select.title);
    if (select.command == kVstDirectorySelect) {
        return selectFolder(select, title);
    }
    const bool multiple = select.command == kVstMultipleFilesLoad;
    const bool save = select.command == kVstFileSave;
    const std::string filter = filterText(select);
    std::vector<char> buffer(multiple ? 32768 : MAX_PATH, 0);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = select.initialPath && *select.initialPath ? select.initialPath : nullptr;
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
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
    if (!chosen) {
        return 0;
    }
    return storeSelectedPaths(select, chosenPaths(buffer.data(), multiple));
}

bool nativeFileDialogAvailable() {
    return true;
}

std::size_t maxPathLength() {
    return MAX_PATH - 1;
}

} // namespace kuvaro
