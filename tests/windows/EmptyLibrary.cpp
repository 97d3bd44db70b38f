// SPDX-License-Identifier: GPL-2.0-or-later
// A DLL built as KUVARO.dll is and importing the same system DLLs, with nothing of ours in it: what loading
// and unloading a library costs the process under the system (and wine) itself.
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

// One function of each system DLL KUVARO.dll imports, so that the loader loads each of them here too.
extern "C" __declspec(dllexport) const void* const kuvaroImports[] = {
    reinterpret_cast<const void*>(&GetOpenFileNameA), reinterpret_cast<const void*>(&SHGetFolderPathW),
    reinterpret_cast<const void*>(&CoInitializeEx),   reinterpret_cast<const void*>(&MessageBoxA),
    reinterpret_cast<const void*>(&RegOpenKeyExA),    reinterpret_cast<const void*>(&CreateCompatibleDC),
};

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
