#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo from end to end: synthesise the library, build its content file, write the song and render it
# through the plug-in; then listen by numbers. The song must stay below 0 dBFS, and each section must bring in
# what it promises: keys and pad in the intro, the bass (low band) in the build, the drums (high band) in the
# drop.
# usage: render-demo-song.sh DEMO_LIBRARY_TOOL DEMO_SONG_TOOL ZBK_TOOL HOST PLUGIN WORK_DIR
set -euo pipefail
library_tool=$1 song_tool=$2 zbk=$3 host=$4 plugin=$5
mkdir -p "$6"
work=$(mktemp -d "$6/demo-song-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$library_tool" "$work/source"
mkdir -p "$work/content"
"$zbk" build "$work/source" -o "$work/content/KUVARO-DEMO.zbk"
"$song_tool" --library "$work/source" --midi "$work/song.mid" --program "$work/song.fxp"
report=$(DISPLAY= "$host" render "$plugin" --midi "$work/song.mid" --program "$work/song.fxp" \
    --content "$work/content" --outputs mix --tail 3 --out "$work/song.wav" 2>/dev/null)
echo "$report"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

peak=$(awk '/^peak:/ {print $2}' <<<"$report")
awk -v p="$peak" 'BEGIN { exit !(p < 0 && p > -12) }' || fail "peak $peak dBFS is not between -12 and 0 dBFS"

# RMS of a stretch of the song (start and length in seconds), optionally through a filter.
rms() {
    sox "$work/song.wav" -n trim "$1" "$2" ${3:+sinc $3} stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
bar=2.4 # seconds at 100 BPM
intro=$(rms 0 9.6) intro_low=$(rms 0 9.6 -150) intro_high=$(rms 0 9.6 5000)
build_low=$(rms 9.6 9.6 -150) build_high=$(rms 9.6 9.6 5000) build=$(rms 9.6 9.6)
drop=$(rms 19.2 19.2) drop_high=$(rms 19.2 19.2 5000)
length=$(sox --i -D "$work/song.wav")
echo "intro $intro (low $intro_low, high $intro_high), build $build (low $build_low, high $build_high)," \
     "drop $drop (high $drop_high), $length s"

check() {
    awk "BEGIN { exit !($1) }" || fail "$2"
}
check "$length >= 18 * $bar" "the song is $length s, shorter than its 18 bars"
check "$intro > 0.01" "the intro's keys and pad are not heard"
check "$build_low > 2 * $intro_low" "the bass does not come in with the build"
check "$drop_high > 20 * $intro_high && $drop_high > 1.5 * $build_high" "the drums do not come in with the drop"
check "$drop > 1.2 * $build" "the drop is not louder than the build"
echo "demo song ok"
