// SPDX-License-Identifier: GPL-2.0-or-later
// The DLL's version resource: the project's version, and the architecture, so that a user (or an installer)
// can tell which DLL is for which hosts.
#include "record/PluginVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

namespace kuvaro {
namespace {

std::string versionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) {
        return "(none)";
    }
    return value;
}

TEST(VersionResource, NamesTheVersionAndTheArchitecture) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(KUVARO_PLUGIN_PATH, &ignored);
    ASSERT_GT(size, 0u) << "KUVARO.dll carries no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(KUVARO_PLUGIN_PATH, 0, size, info.data()));

    EXPECT_EQ(versionString(info, "FileVersion"), KUVARO_VERSION_TEXT);
    EXPECT_EQ(versionString(info, "ProductName"), "KUVARO");
    // This test program is built for the same architecture as the DLL beside it.
    const std::string architecture = sizeof(void*) == 8 ? "64-bit" : "32-bit";
    const std::string other = sizeof(void*) == 8 ? "32-bit" : "64-bit";
    const std::string description = versionString(info, "FileDescription");
    EXPECT_NE(description.find(architecture), std::string::npos) << description;
    EXPECT_EQ(description.find(other), std::string::npos) << description;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(KUVARO_VERSION_MAJOR << 16 | KUVARO_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(KUVARO_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

} // namespace
} // namespace kuvaro
