// SPDX-License-Identifier: GPL-2.0-or-later
// The settings store on Windows, against the registry itself (run under wine): the user's value first, the
// machine's second, writes that stick for a user without administrator rights, and a stored folder without
// its trailing separator. Both hives are redirected for the test process to scratch keys of its own
// (RegOverridePredefKey), so neither the real settings nor another test run are touched; the plug-in's DLL,
// loaded into the same process, sees the same redirection.
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "platform/Registry.h"
#include "support/HostedBlocks.h"
#include "support/TestLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kuvaro::test {
namespace {

constexpr const char* kKey = "Software\\Drumbel\\KUVARO Demo\\";
constexpr const char* kValue = "ContentPath";

// Closes every dialog box of this process that comes up while it lives (the error box, the locate
// dialog), so that a test that brings one fails with a count instead of waiting for a user.
class DialogCloser {
public:
    DialogCloser()
        : thread_([this] {
              while (!stop_) {
                  EnumWindows(closeDialog, reinterpret_cast<LPARAM>(&closed_));
                  Sleep(50);
              }
          }) {}
    ~DialogCloser() {
        stop_ = true;
        thread_.join();
    }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

    int closed() const { return closed_; }

private:
    static BOOL CALLBACK closeDialog(HWND window, LPARAM counter) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::strcmp(name, "#32770") == 0) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            ++*reinterpret_cast<std::atomic<int>*>(counter);
        }
        return TRUE;
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;
};

class RegistryHives : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = "Software\\KUVARO-Test-" + std::to_string(GetCurrentProcessId());
        // What a run that was killed left behind (wine hands out the same process ids again).
        RegDeleteTreeA(HKEY_CURRENT_USER, scratch_.c_str());
        user_ = makeKey(scratch_ + "\\User");
        machine_ = makeKey(scratch_ + "\\Machine");
        ASSERT_TRUE(user_ && machine_);
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
    }
    void TearDown() override {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(user_);
        RegCloseKey(machine_);
        RegDeleteTreeA(HKEY_CURRENT_USER, scratch_.c_str());
    }

    static HKEY makeKey(const std::string& path) {
        HKEY key = nullptr;
        return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS
                   ? key
                   : nullptr;
    }

    // Puts the value straight into one hive (the redirected root), as an installer or a user would.
    static void store(HKEY root, const char* text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text) + 1));
        RegCloseKey(key);
    }
    static std::string stored(HKEY root) {
        char text[512] = {};
        DWORD size = sizeof text - 1;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return "(no key)";
        }
        const LONG result =
            RegQueryValueExA(key, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? text : "(no value)";
    }
    static std::string read() {
        char text[kRegistryTextSize] = "junk";
        return readRegistryString(kKey, kValue, text) ? text : "(missing: " + std::string(text) + ")";
    }

    // The machine's key as a user without administrator rights sees it: readable, not writable.
    static void makeReadOnly(HKEY root) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(root, kKey, 0, WRITE_DAC, &key), ERROR_SUCCESS);
        EXPLICIT_ACCESS_A access{};
        access.grfAccessPermissions = KEY_READ;
        access.grfAccessMode = SET_ACCESS;
        access.grfInheritance = NO_INHERITANCE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = const_cast<char*>("EVERYONE");
        PACL acl = nullptr;
        ASSERT_EQ(SetEntriesInAclA(1, &access, nullptr, &acl), ERROR_SUCCESS);
        ASSERT_EQ(SetSecurityInfo(key, SE_REGISTRY_KEY,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, acl, nullptr),
                  ERROR_SUCCESS);
        LocalFree(acl);
        RegCloseKey(key);
    }

    std::string scratch_;
    HKEY user_ = nullptr;
    HKEY machine_ = nullptr;
};

TEST_F(RegistryHives, TheUsersValueComesFirstThenTheMachines) {
    EXPECT_EQ(read(), "(missing: )");
    store(machine_, "C:\\Machine\\");
    EXPECT_EQ(read(), "C:\\Machine\\") << "only in HKLM";
    store(user_, "C:\\User\\");
    EXPECT_EQ(read(), "C:\\User\\") << "in both: the user's";
    RegDeleteTreeA(machine_, "Software");
    EXPECT_EQ(read(), "C:\\User\\") << "only in HKCU";

    // A value that does not fit counts as missing, and the machine's is looked at instead.
    store(user_, std::string(300, 'u').c_str());
    EXPECT_EQ(read(), "(missing: )");
    store(machine_, "C:\\Machine\\");
    EXPECT_EQ(read(), "C:\\Machine\\");
}

TEST_F(RegistryHives, WritesGoToTheUserAndToTheMachineWhereAllowed) {
    ASSERT_TRUE(writeRegistryString(kKey, kValue, "D:\\Lib\\"));
    EXPECT_EQ(stored(user_), "D:\\Lib\\");
    EXPECT_EQ(stored(machine_), "D:\\Lib\\");
    EXPECT_FALSE(writeRegistryString(kKey, kValue, ""));
    EXPECT_EQ(stored(user_), "D:\\Lib\\");
}

TEST_F(RegistryHives, AReadOnlyMachineKeyDoesNotLoseTheSetting) {
    store(machine_, "C:\\Old\\");
    makeReadOnly(machine_);
    HKEY probe = nullptr;
    ASSERT_NE(RegOpenKeyExA(machine_, kKey, 0, KEY_SET_VALUE, &probe), ERROR_SUCCESS)
        << "the machine's key must refuse writes for this test";

    ASSERT_TRUE(writeRegistryString(kKey, kValue, "D:\\New\\")) << "stored for the user";
    EXPECT_EQ(stored(machine_), "C:\\Old\\");
    EXPECT_EQ(stored(user_), "D:\\New\\");
    EXPECT_EQ(read(), "D:\\New\\") << "the next session finds the new folder";
}

// A new folder of the test's own on drive Z: (wine's view of the test folder), as Windows writes it.
std::string makeTestFolder(const std::string& name) {
    const char* base = std::getenv("KUVARO_TEST_TMP");
    EXPECT_TRUE(base && *base) << "KUVARO_TEST_TMP names the test's folder";
    std::string folder =
        "Z:" + std::string(base ? base : "") + "/" + name + "-" + std::to_string(GetCurrentProcessId());
    for (char& c : folder) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << folder;
    return folder;
}

void removeTestFolder(const std::string& folder) {
    for (const char* name : {"\\KUVARO-DEMO.zbk", "\\KUVARO.dll"}) {
        DeleteFileA((folder + name).c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

// The plug-in at path as a host drives it: a program restored (which finds the content first: the error box
// and the locate dialog come up here when the content file is not where the plug-in looks), then a note of
// the test sample. Returns the peak of what it played; `dialogs` counts what came up.
float playTestProgram(const std::string& path, const DialogCloser& dialogs) {
    host::HostedPlugin plugin;
    EXPECT_TRUE(plugin.create(path, host::hostCallback)) << plugin.error();
    if (!plugin.effect()) {
        return 0.0f;
    }
    plugin.open();
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(512);
    std::vector<unsigned char> chunk = programBytes(testProgram());
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 4064);
    EXPECT_EQ(dialogs.closed(), 0) << "a box or dialog came up: the content file was not found";
    plugin.resume();
    sendNoteOn(plugin, 60, 100);
    OutputBlock block(512);
    float peak = 0.0f;
    for (int round = 0; round < 4; ++round) {
        block.render(plugin);
        for (float v : block.output(0)) {
            peak = std::max(peak, std::abs(v));
        }
    }
    plugin.destroy();
    return peak;
}

// The plug-in itself, with its folder stored the way a user types it: no trailing backslash.
TEST_F(RegistryHives, TheDllTakesAStoredFolderWithoutItsSeparatorAsThatFolder) {
    const std::string folder = makeTestFolder("registry-content");
    ASSERT_TRUE(writeTestLibrary(folder));
    store(user_, folder.c_str());
    DialogCloser dialogs;
    // Had the folder been read as "...\registry-content-NKUVARO-DEMO.zbk", the box would have come up.
    EXPECT_GT(playTestProgram(KUVARO_PLUGIN_PATH, dialogs), 0.1f) << "the sample in the stored folder plays";
    EXPECT_EQ(stored(user_), folder + "\\") << "written back as the folder it was taken for";
    removeTestFolder(folder);
}

// A user's folder that no longer holds the library (moved, or set by an older install) does not hide the
// machine's, where an installer put it: the machine's is used, and becomes the user's too.
TEST_F(RegistryHives, AStaleUsersFolderFallsBackToTheMachines) {
    const std::string stale = makeTestFolder("registry-stale");
    const std::string installed = makeTestFolder("registry-installed");
    ASSERT_TRUE(writeTestLibrary(installed));
    store(user_, (stale + "\\").c_str());
    store(machine_, (installed + "\\").c_str());
    DialogCloser dialogs;
    EXPECT_GT(playTestProgram(KUVARO_PLUGIN_PATH, dialogs), 0.1f) << "the machine's folder is used";
    EXPECT_EQ(stored(user_), installed + "\\");
    EXPECT_EQ(stored(machine_), installed + "\\");
    removeTestFolder(stale);
    removeTestFolder(installed);
}

// With nothing stored, the DLL looks beside itself, not in the host's current folder (which the host's file
// dialogs move about): a copy of the DLL with the library beside it, run from a folder without one.
TEST_F(RegistryHives, WithoutASettingTheDllLooksBesideItself) {
    const std::string beside = makeTestFolder("beside-dll");
    const std::string elsewhere = makeTestFolder("current-folder");
    ASSERT_TRUE(writeTestLibrary(beside));
    ASSERT_TRUE(CopyFileA(KUVARO_PLUGIN_PATH, (beside + "\\KUVARO.dll").c_str(), FALSE));
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
    {
        DialogCloser dialogs;
        EXPECT_GT(playTestProgram(beside + "\\KUVARO.dll", dialogs), 0.1f)
            << "the library beside the DLL plays";
    }
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(stored(user_), beside + "\\") << "the folder it was found in becomes the setting";
    removeTestFolder(beside);
    removeTestFolder(elsewhere);
}

} // namespace
} // namespace kuvaro::test
