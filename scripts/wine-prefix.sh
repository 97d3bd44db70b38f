#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes a private wine prefix once: scripts/wine-prefix.sh FOLDER. Without dialogs (no Mono or Gecko
# installer), 64-bit with the 32-bit side, and locked so that tests started at once wait for the one set-up.
set -euo pipefail
prefix=$1
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [[ ! -f $prefix/.kuvaro-ready ]]; then
    rm -rf "$prefix"
    WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot --init >/dev/null 2>&1
    touch "$prefix/.kuvaro-ready"
fi
