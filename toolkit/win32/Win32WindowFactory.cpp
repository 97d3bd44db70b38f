// SPDX-License-Identifier: GPL-2.0-or-later
// Windows: frames opened in a host's window get the Win32 backend; frames without one are headless.
#include "toolkit/headless/HeadlessBackend.h"
#include "toolkit/win32/Win32Backend.h"

namespace kuvaro {

std::unique_ptr<WindowBackend> createWindowBackend(void* parentWindow, const CRect& size) {
    if (parentWindow) {
        if (auto backend = Win32Backend::create(parentWindow, size)) {
            return backend;
        }
    }
    return std::make_unique<HeadlessBackend>(size);
}

} // namespace kuvaro
