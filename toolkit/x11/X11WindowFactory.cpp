// SPDX-License-Identifier: GPL-2.0-or-later
// Linux: frames opened in a host's X11 window get the X11 backend; frames without one are headless.
#include "toolkit/headless/HeadlessBackend.h"
#include "toolkit/x11/X11Backend.h"

namespace kuvaro {

std::unique_ptr<WindowBackend> createWindowBackend(void* parentWindow, const CRect& size) {
    if (parentWindow) {
        if (auto backend = X11Backend::create(parentWindow, size)) {
            return backend;
        }
    }
    return std::make_unique<HeadlessBackend>(size);
}

} // namespace kuvaro
