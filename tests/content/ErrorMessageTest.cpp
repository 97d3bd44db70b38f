// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ErrorMessage.h"

#include <gtest/gtest.h>
#include <string>

namespace kuvaro {
namespace {

// Formats messages through showError into a string reached by the context pointer, which shows the
// substituted values and the length limit.
TEST(ShowError, FormatsAtMost1023Characters) {
    std::string shown;
    const ErrorBox box{&shown, [](void* context, const char* caption, const char* text) {
                           *static_cast<std::string*>(context) = std::string(caption) + "|" + text;
                       }};
    showError(box, "error", "index: %d, Category: %d", 48, -1);
    EXPECT_EQ(shown, "error|index: 48, Category: -1");

    // Of 5000 characters 1023 arrive, and the caption does not count toward them.
    const std::string longText(5000, 'x');
    showError(box, "c", "%s", longText.c_str());
    EXPECT_EQ(shown, "c|" + std::string(1023, 'x'));
}

} // namespace
} // namespace kuvaro
