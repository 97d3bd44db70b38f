// SPDX-License-Identifier: GPL-2.0-or-later
// The five categories of the demo library, one table file each.
#pragma once

#include "tools/demo/library/LibraryModel.h"

namespace kuvaro::demo {

CategoryRecipe drumsCategory();
CategoryRecipe bassCategory();
CategoryRecipe keysCategory();
CategoryRecipe synthCategory();
CategoryRecipe fxCategory();

} // namespace kuvaro::demo
