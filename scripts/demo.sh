#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds the plug-in and the tools, builds the demo library, renders the demo song through the
# plug-in and says where the result is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== building the plug-in, the host, the tools and the demo content"
cmake --build "$build" -j "$(nproc)" --target KUVARO kuvaro-host demo_content

demo="$build/demo"
"$build/tools/zbk/kuvaro-zbk" verify "$demo/KUVARO-DEMO.zbk"
echo "== rendering the demo song through the plug-in"
"$build/host/kuvaro-host" render "$build/KUVARO.so" --midi "$demo/demo-song.mid" \
    --program "$demo/demo-song.fxp" --content "$demo" --outputs mix --out "$demo/demo-song.wav"
echo "== rendering it again with the loops at their own tempos and Host tempo on: the song's tempo converts them"
"$build/host/kuvaro-host" render "$build/KUVARO.so" --midi "$demo/demo-song.mid" \
    --program "$demo/demo-song-follow.fxp" --content "$demo" --outputs mix --out "$demo/demo-song-follow.wav"
echo
echo "The demo song is at $(realpath "$demo/demo-song.wav"), following the host's tempo at"
echo "$(realpath "$demo/demo-song-follow.wav")"
echo "To use the plug-in in a Linux host: bash scripts/install-user.sh (puts KUVARO.so into ~/.vst and ~/.lxvst, KUVARO.lv2 into ~/.lv2)."
