#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# KUVARO.lv2 in a real host: Ardour 7, headless. A session with one MIDI track that plays the plug-in (a
# small Lua note generator before it) is made with ardour7-lua; the plug-in's state that Ardour saved through
# the state interface gets the demo song's program in place of the new plug-in's, and the session a
# two-second range; ardour7-export then loads it (restoring the state) and exports it. The export must hold
# the sound of the program's slots. Ardour's own export now and then aborts while it closes
# the file, with any plug-in or none: each attempt starts afresh, three at most. Skipped (status 77) when
# Ardour is not installed.
# usage: ardour-export.sh BUNDLE_DIR DEMO_DIR WORK_DIR [SANITIZER_RUNTIME]
#   SANITIZER_RUNTIME: the sanitizer library a checked build's plug-in needs, preloaded into Ardour.
set -euo pipefail
bundle=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v ardour7-lua >/dev/null || ! command -v ardour7-export >/dev/null; then
    echo "SKIPPED: Ardour 7 is not installed (Debian's ardour package gives ardour7-lua and ardour7-export)"
    exit 77
fi
mkdir -p "$3"
work=$(mktemp -d "$3/ardour-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/path" "$work/home/.config/ardour7/scripts"
ln -s "$(cd "$bundle" && pwd)" "$work/path/KUVARO.lv2"
cp "$here/kuvaro_test_notes.lua" "$work/home/.config/ardour7/scripts/"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LV2_PATH="$work/path:/usr/lib/lv2"
export KUVARO_CONTENT_PATH=$demo KUVARO_CACHE=off DISPLAY=
if [[ -n ${4:-} ]]; then
    # Ardour's own leaks are not the plug-in's.
    export LD_PRELOAD=$4 ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
fi

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The demo song's program: the chunk of its program file (a 60-byte header first), as Turtle's base64.
program=$(tail -c +61 "$demo/demo-song.fxp" | head -c 4064 | base64 -w0)
with_program() {
    awk -v data="$program" '
        skip { if (index($0, "\"\"\"^^")) skip = 0; next }
        index($0, "<urn:halvo:kuvaro#program> \"\"\"") {
            start = index($0, "\"\"\"")
            print substr($0, 1, start - 1) "\"\"\"" data "\"\"\"^^xsd:base64Binary ;"
            if (!index(substr($0, start + 3), "\"\"\"")) skip = 1
            found = 1
            next
        }
        { print }
        END { exit !found }' "$1" >"$1.new" && mv "$1.new" "$1"
}

# Two seconds at 48 kHz, in Ardour's superclock units (282240000 a second).
range='<Locations><Location id="900001" name="session" start="a0" end="a564480000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'
for attempt in 1 2 3; do
    session=$work/session-$attempt
    ardour7-lua "$here/make-session.lua" "$session" >"$work/make.log" 2>&1 ||
        fail "ardour7-lua could not make the session: $(tail -5 "$work/make.log")"
    grep -q "track KUVARO: KUVARO" "$work/make.log" || fail "Ardour did not load KUVARO: $(tail -5 "$work/make.log")"
    grep -q "<Locations/>" "$session/kuvaro.ardour" || fail "the session file has a form this test does not know"
    sed -i "s|<Locations/>|$range|" "$session/kuvaro.ardour"
    states=("$session"/plugins/*/state*/state.ttl)
    [[ -f ${states[0]} ]] || fail "Ardour saved no state of the plug-in"
    for state in "${states[@]}"; do
        with_program "$state" || fail "$state holds no program of KUVARO"
    done
    if ardour7-export -b float -o "$work/export.wav" "$session" kuvaro >"$work/export.log" 2>&1 &&
        [[ -s $work/export.wav ]]; then
        break
    fi
    echo "attempt $attempt: ardour7-export did not finish: $(tail -3 "$work/export.log")"
    rm -f "$work/export.wav"
done
[[ -s $work/export.wav ]] || fail "three exports failed"

seconds=$(sox --i -D "$work/export.wav")
channels=$(sox --i -c "$work/export.wav")
peak=$(sox "$work/export.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v s="$seconds" 'BEGIN { exit !(s > 1.99 && s < 2.01) }' || fail "the export lasts $seconds s, not 2 s"
[[ $channels -eq 2 ]] || fail "the export has $channels channels"
awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' ||
    fail "the export is silent (peak $peak): the restored program's slots did not sound"
echo "Ardour played KUVARO.lv2 with the demo song's program restored: $seconds s exported, peak $peak"
