// SPDX-License-Identifier: GPL-2.0-or-later
// A plug-in on Linux has no message box of its own: the box comes from zenity or kdialog when a graphical
// session is there, and otherwise the trace line the caller wrote is all there is.
#include "platform/ErrorBox.h"

#include "platform/posix/ChildProcess.h"

namespace kuvaro {

void showErrorBox(const char* caption, const char* text) {
    if (!displayAvailable()) {
        return;
    }
    const std::string title = caption ? caption : "";
    const std::string message = text ? text : "";
    if (const std::string zenity = findProgram("zenity"); !zenity.empty()) {
        // --no-markup: the text is shown as it is, never read as markup.
        runProgram(zenity, {"--error", "--no-markup", "--title=" + title, "--text=" + message}, nullptr);
    } else if (const std::string kdialog = findProgram("kdialog"); !kdialog.empty()) {
        runProgram(kdialog, {"--title", title, "--error", message}, nullptr);
    }
}

} // namespace kuvaro
