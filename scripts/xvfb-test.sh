#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a command on a private Xvfb display: scripts/xvfb-test.sh <command> [arguments...]
# Xvfb picks a free display number itself (-displayfd), so parallel runs do not collide; it is stopped
# when the command ends. Without Xvfb the command runs with DISPLAY unset (X11 tests then skip).
set -euo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb-test: Xvfb not installed; running without a display" >&2
    DISPLAY= exec "$@"
fi

numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$numberFile"
}
trap cleanup EXIT

for _ in $(seq 1 100); do
    [[ -s $numberFile ]] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "xvfb-test: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
number=$(head -n 1 "$numberFile")
if [[ -z $number ]]; then
    echo "xvfb-test: Xvfb gave no display number" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
