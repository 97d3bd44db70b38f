#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows download: scripts/windows-zip.sh [LINUX_BUILD] packs the 32-bit and the 64-bit Release DLL
# (build-win32, build-win64), the demo library of the Linux build (default build-release) and the README's
# "Windows" section as README-Windows.txt into build-win32/KUVARO-VERSION-windows.zip, and checks what it
# packed: each DLL of its own architecture, each file there.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build-release}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win32/CMakeCache.txt)
name=KUVARO-$version-windows
stage=build-win32/zip/$name
zipFile=$PWD/build-win32/$name.zip
for file in build-win32/KUVARO.dll build-win64/KUVARO.dll "$linux/demo/KUVARO-DEMO.zbk"; do
    [[ -f $file ]] || { echo "windows-zip: $file is missing (build it first)" >&2; exit 1; }
done
rm -rf build-win32/zip "$zipFile"
mkdir -p "$stage/32-bit" "$stage/64-bit"
cp build-win32/KUVARO.dll "$stage/32-bit/"
cp build-win64/KUVARO.dll "$stage/64-bit/"
cp "$linux/demo/KUVARO-DEMO.zbk" "$stage/"
# The section from its heading to the next one, with Windows line ends for Notepad.
awk '/^## Windows$/ {on = 1} /^## / && !/^## Windows$/ {on = 0} on' README.md | sed 's/$/\r/' >"$stage/README-Windows.txt"
[[ -s $stage/README-Windows.txt ]] || { echo "windows-zip: README.md has no Windows section" >&2; exit 1; }
(cd build-win32/zip && zip -q -r -X "$zipFile" "$name")
rm -rf build-win32/zip

listing=$(unzip -Z1 "$zipFile")
for entry in 32-bit/KUVARO.dll 64-bit/KUVARO.dll KUVARO-DEMO.zbk README-Windows.txt; do
    grep -qx "$name/$entry" <<<"$listing" || { echo "FAIL  $zipFile lacks $entry" >&2; exit 1; }
done
check=$(mktemp -d)
unzip -q "$zipFile" -d "$check"
i686-w64-mingw32-objdump -f "$check/$name/32-bit/KUVARO.dll" | grep -q 'pei-i386' ||
    { echo "FAIL  32-bit/KUVARO.dll is not a 32-bit DLL" >&2; exit 1; }
x86_64-w64-mingw32-objdump -f "$check/$name/64-bit/KUVARO.dll" | grep -q 'pei-x86-64' ||
    { echo "FAIL  64-bit/KUVARO.dll is not a 64-bit DLL" >&2; exit 1; }
cmp -s "$check/$name/KUVARO-DEMO.zbk" "$linux/demo/KUVARO-DEMO.zbk" ||
    { echo "FAIL  the zip's demo library differs from $linux/demo/KUVARO-DEMO.zbk" >&2; exit 1; }
rm -rf "$check"
echo "PASS  $zipFile: both DLLs, the demo library and README-Windows.txt ($(stat -c %s "$zipFile") bytes)"
