// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ErrorBox.h"

#include <windows.h>

namespace kuvaro {

// Shows an ownerless error box and blocks until it is dismissed; null strings become empty.
void showErrorBox(const char* caption, const char* text) {
    MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_ICONERROR | MB_OK);
}

} // namespace kuvaro
