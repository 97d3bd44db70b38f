#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a Windows program under wine in the project's private prefix: scripts/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix is KUVARO_WINEPREFIX, or wine-prefix/ beside the program's build folder; it is made on first use
# (scripts/wine-prefix.sh) and reused, so wine starts up once per run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift
if [[ -z ${KUVARO_WINEPREFIX:-} ]]; then
    build=$(cd "$(dirname "$program")" && pwd)
    while [[ $build != / && ! -f $build/CMakeCache.txt ]]; do
        build=$(dirname "$build")
    done
    KUVARO_WINEPREFIX=$build/wine-prefix
fi
bash "$here/wine-prefix.sh" "$KUVARO_WINEPREFIX"
export WINEPREFIX=$KUVARO_WINEPREFIX WINEDEBUG=-all
exec wine "$program" "$@"
