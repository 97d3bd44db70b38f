#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds the plug-in and the tools, builds the demo library, renders the demo song through the
# plug-in and says where the result is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target KUVARO kuvaro-host kuvaro-zbk kuvaro-demo-library kuvaro-demo-song

demo="$build/demo"
mkdir -p "$demo"
echo "== synthesising the demo library's sources"
"$build/tools/demo/kuvaro-demo-library" "$demo/source"
echo "== building the content file"
"$build/tools/zbk/kuvaro-zbk" build "$demo/source" -o "$demo/KUVARO-DEMO.zbk"
"$build/tools/zbk/kuvaro-zbk" verify "$demo/KUVARO-DEMO.zbk"
echo "== writing the demo song"
"$build/tools/demo/kuvaro-demo-song" --library "$demo/source" --midi "$demo/demo-song.mid" \
    --program "$demo/demo-song.fxp"
echo "== rendering the demo song through the plug-in"
"$build/host/kuvaro-host" render "$build/KUVARO.so" --midi "$demo/demo-song.mid" \
    --program "$demo/demo-song.fxp" --content "$demo" --outputs mix --out "$demo/demo-song.wav"
echo
echo "The demo song is at $(realpath "$demo/demo-song.wav")"
echo "To use the plug-in in a Linux host: bash scripts/install-user.sh (puts KUVARO.so into ~/.vst)."
