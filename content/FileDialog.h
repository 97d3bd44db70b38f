// SPDX-License-Identifier: GPL-2.0-or-later
// A small file-dialog object: the host's file selector when the host offers one, else the platform's dialog.
// One per use site (locating the content file, the editor's program files). CT only.
#pragma once

#include <cstddef>

namespace kuvaro {

class InstrumentHost;

inline constexpr std::size_t kFolderTextSize = 260;

// The last '/', '\\' or ':' of a path (the end of its folder part), or null when it has none.
const char* lastPathSeparator(const char* path);

class FileDialog {
public:
    // host: whose file selector the dialog uses where it offers one; null uses the platform's dialog.
    explicit FileDialog(InstrumentHost* host = nullptr) : host_(host) {}

    void setHost(InstrumentHost* host) { host_ = host; }
    // The folder the dialog opens in; null or empty means the system's default folder.
    void setFolder(const char* text);
    const char* folder() const { return folder_; }

    // Runs the dialog. result (resultSize bytes) receives the chosen path; with multiple, every chosen path,
    // each ending in a NUL, with one more NUL at the end. filter: pairs of a name and an extension, each
    // followed by
    // '|' ("KUVARO programs|fxp|"); null for all files. A null title gives "Save" for saving, else "Load".
    // Returns the number of files chosen, 0 when cancelled, -1 when there is no room for a result, kNoDialog
    // when neither the host nor the platform has a dialog to show. Afterwards the folder is that of the
    // first chosen file, without its separator.
    int run(char* result, std::size_t resultSize, const char* title, const char* filter, bool save,
            bool multiple);
    static constexpr int kNoDialog = -2;

private:
    InstrumentHost* host_;
    char folder_[kFolderTextSize] = {};
};

} // namespace kuvaro
