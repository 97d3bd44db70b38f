#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/install-user.sh into a scratch home: install-user-test.sh BUILD_DIR TMP_DIR. The plug-in is where
# Linux hosts look (~/.vst, and ~/.lxvst as a link to the same file), the library where the setting says.
set -euo pipefail
build=$(cd "$1" && pwd)
home=$(mktemp -d "$2/install-user-XXXXXX")
trap 'rm -rf "$home"' EXIT
here=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL  $*" >&2
    exit 1
}
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" bash "$here/scripts/install-user.sh" "$build" >"$home/log" 2>&1 ||
    fail "install-user.sh: $(cat "$home/log")"
for run in first again; do # a second install replaces the first
    [[ -f $home/.vst/KUVARO.so && ! -L $home/.vst/KUVARO.so ]] || fail "$run: no ~/.vst/KUVARO.so"
    [[ -L $home/.lxvst/KUVARO.so && $home/.lxvst/KUVARO.so -ef $home/.vst/KUVARO.so ]] ||
        fail "$run: ~/.lxvst/KUVARO.so is not a link to ~/.vst/KUVARO.so"
    cmp -s "$build/KUVARO.so" "$home/.lxvst/KUVARO.so" || fail "$run: the installed plug-in is not the built one"
    cmp -s "$build/demo/KUVARO-DEMO.zbk" "$home/.local/share/KUVARO/KUVARO-DEMO.zbk" || fail "$run: no library"
    grep -qx "ContentPath=$home/.local/share/KUVARO/" "$home/.config/KUVARO/settings.ini" ||
        fail "$run: the setting does not name the library's folder"
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" bash "$here/scripts/install-user.sh" "$build" >"$home/log" 2>&1 ||
        fail "install-user.sh again: $(cat "$home/log")"
done
echo "PASS  install-user.sh: ~/.vst/KUVARO.so, ~/.lxvst/KUVARO.so linked to it, the library and its setting"
