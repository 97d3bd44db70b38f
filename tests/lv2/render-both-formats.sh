#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo song rendered through the VST 2 plug-in and through the LV2 bundle, each by its own host: the
# same samples on all eight outputs, in blocks of 512 and of 8192 frames; and from the program with Host
# tempo on, whose loops follow the tempo each host reports (the song's own, then one given by --tempo).
# usage: render-both-formats.sh VST2_HOST VST2_PLUGIN LV2_HOST LV2_BUNDLE DEMO_DIR WORK_DIR
set -euo pipefail
vst_host=$1 vst_plugin=$2 lv2_host=$3 bundle=$4 demo=$5
mkdir -p "$6"
work=$(mktemp -d "$6/both-formats-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config DISPLAY=

# Each case: the program, then the options both hosts take. The follow cases share one cache of converted
# audio between the two renders, so that the LV2 render converts nothing: it finds the audio the VST 2
# render converted only when its plug-in asks for the same tempos.
cases=(
    "demo-song.fxp --block 512"
    "demo-song.fxp --block 8192"
    "demo-song-follow.fxp --block 512"
    "demo-song-follow.fxp --block 8192 --tempo 131.5"
)
for case in "${cases[@]}"; do
    read -r program options <<<"$case"
    cache=()
    if [[ $program == demo-song-follow.fxp ]]; then
        cache=(env KUVARO_CACHE=on XDG_CACHE_HOME="$work/cache")
    fi
    # shellcheck disable=SC2086 # the options are words
    "${cache[@]}" "$vst_host" render "$vst_plugin" --midi "$demo/demo-song.mid" --program "$demo/$program" \
        --content "$demo" $options --out "$work/vst2.wav" >/dev/null
    # shellcheck disable=SC2086
    "${cache[@]}" "$lv2_host" render "$bundle" --midi "$demo/demo-song.mid" --program "$demo/$program" \
        --content "$demo" $options --out "$work/lv2.wav" >/dev/null
    if ! cmp -s "$work/vst2.wav" "$work/lv2.wav"; then
        "$vst_host" compare "$work/vst2.wav" "$work/lv2.wav" || true
        echo "FAILED: $case: the LV2 render differs from the VST 2 render" >&2
        exit 1
    fi
    echo "$case: the same $(stat -c %s "$work/lv2.wav") bytes of WAV from both formats"
done
