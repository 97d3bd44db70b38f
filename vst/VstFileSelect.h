// SPDX-License-Identifier: GPL-2.0-or-later
// The host file-selector records (audioMasterOpenFileSelector / audioMasterCloseFileSelector). Records: any
// thread; the selector itself is asked for on a control thread (CT).
#pragma once

#include "vst/VstTypes.h"

enum VstFileSelectCommand : std::int32_t {
    kVstFileLoad = 0,
    kVstFileSave = 1,
    kVstMultipleFilesLoad = 2,
    kVstDirectorySelect = 3,
};

enum VstFileSelectType : std::int32_t {
    kVstFileType = 0,
};

struct VstFileType {
    char name[128];
    char macType[8];
    char dosType[8];
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};

struct VstFileSelect {
    std::int32_t command;
    std::int32_t type;
    std::int32_t macCreator;
    std::int32_t nbFileTypes;
    VstFileType* fileTypes;
    char title[1024];
    char* initialPath;
    char* returnPath; // caller's buffer for one path, or null to let the host allocate
    std::int32_t sizeReturnPath;
    char** returnMultiplePaths;
    std::int32_t nbReturnPath; // number of files chosen
    VstIntPtr reserved;
    char future[116];
};

static_assert(sizeof(VstFileType) == 408);
static_assert(offsetof(VstFileSelect, fileTypes) == 16);
static_assert(offsetof(VstFileSelect, title) == 16 + kPointerSize);
static_assert(offsetof(VstFileSelect, initialPath) == 1040 + kPointerSize);
