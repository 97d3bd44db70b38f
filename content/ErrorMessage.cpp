// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ErrorMessage.h"

#include "platform/ErrorBox.h"
#include "record/Trace.h"

#include <cstdarg>
#include <cstdio>

namespace kuvaro {

// Formats the message once on the stack, so trace and box get the same text, valid only until the
// box returns; the trace line comes before the box holds up the caller.
void showError(const ErrorBox& box, const char* caption, const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    traceMessage("showError: %s: %s\n", caption, text);
    if (box.show) {
        box.show(box.context, caption, text);
    } else {
        showErrorBox(caption, text);
    }
}

} // namespace kuvaro
