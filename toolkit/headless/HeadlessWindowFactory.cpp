// SPDX-License-Identifier: GPL-2.0-or-later
// Platforms without a window backend of their own yet: every frame is headless.
#include "toolkit/headless/HeadlessBackend.h"

namespace kuvaro {

std::unique_ptr<WindowBackend> createWindowBackend(void*, const CRect& size) {
    return std::make_unique<HeadlessBackend>(size);
}

} // namespace kuvaro
