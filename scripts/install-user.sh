#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the built plug-in for the current user where Linux hosts look for VST 2 plug-ins (~/.vst, and
# ~/.lxvst, which some hosts search first or only), the demo library under ~/.local/share/KUVARO, and points the
# plug-in's content setting at it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f "$build/KUVARO.so" || ! -f "$build/demo/KUVARO-DEMO.zbk" ]]; then
    echo "install-user: run scripts/demo.sh first (it builds $build/KUVARO.so and $build/demo/KUVARO-DEMO.zbk)" >&2
    exit 1
fi
cmake --install "$build" --component plugin --prefix "$HOME"
# One file, two folders: a link in ~/.lxvst, so that an update of ~/.vst/KUVARO.so reaches both.
mkdir -p "$HOME/.lxvst"
ln -sfn "$HOME/.vst/KUVARO.so" "$HOME/.lxvst/KUVARO.so"
library="${XDG_DATA_HOME:-$HOME/.local/share}/KUVARO"
"$build/tools/zbk/kuvaro-zbk" install "$build/demo/KUVARO-DEMO.zbk" "$library"
echo "installed: $HOME/.vst/KUVARO.so (linked from $HOME/.lxvst) and $library/KUVARO-DEMO.zbk"

# The LV2 bundle, where LV2 hosts look for plug-ins (~/.lv2), when the build made it.
if [[ -f "$build/KUVARO.lv2/manifest.ttl" ]]; then
    cmake --install "$build" --component lv2 --prefix "$HOME"
    echo "installed: $HOME/.lv2/KUVARO.lv2"
fi
