// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/VstFileSelector.h"

#include "content/FileSelection.h"
#include "platform/SelectedPaths.h"
#include "vst/AudioEffect.h"

#include <string>
#include <vector>

namespace kuvaro {

int chooseFileThroughHost(AudioEffectX& effect, const FileChoice& choice) {
    if (effect.canHostDo("openFileSelector") != 1) {
        return InstrumentHost::kNoHostSelector;
    }
    VstFileType types[kMaxFileTypes];
    VstFileSelect select;
    describeFileChoice(choice, select, types);
    char* result = choice.result;
    const std::size_t resultSize = choice.resultSize;
    if (choice.multiple) {
        select.returnPath = nullptr;
        select.sizeReturnPath = 0;
    }
    if (!effect.openFileSelector(&select)) {
        return 0;
    }
    int count = 0;
    if (choice.multiple) {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; select.returnMultiplePaths && i < select.nbReturnPath; ++i) {
            if (select.returnMultiplePaths[i]) {
                paths.push_back(select.returnMultiplePaths[i]);
            }
        }
        VstFileSelect copy{};
        copy.command = kVstMultipleFilesLoad;
        copy.returnPath = result;
        copy.sizeReturnPath = static_cast<std::int32_t>(resultSize);
        count = storeSelectedPaths(copy, paths);
    } else {
        result[resultSize - 1] = 0;
        count = select.nbReturnPath > 0 && result[0] ? 1 : 0;
        if (count == 0) {
            result[0] = 0;
        }
    }
    effect.closeFileSelector(&select);
    return count;
}

} // namespace kuvaro
