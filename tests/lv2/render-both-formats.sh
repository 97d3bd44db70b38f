#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo song rendered through the VST 2 plug-in and through the LV2 bundle, each by its own host: the
# same samples on all eight outputs, in blocks of 512 and of 8192 frames.
# usage: render-both-formats.sh VST2_HOST VST2_PLUGIN LV2_HOST LV2_BUNDLE DEMO_DIR WORK_DIR
set -euo pipefail
vst_host=$1 vst_plugin=$2 lv2_host=$3 bundle=$4 demo=$5
mkdir -p "$6"
work=$(mktemp -d "$6/both-formats-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config DISPLAY=

for block in 512 8192; do
    "$vst_host" render "$vst_plugin" --midi "$demo/demo-song.mid" --program "$demo/demo-song.fxp" \
        --content "$demo" --block $block --out "$work/vst2.wav" >/dev/null
    "$lv2_host" render "$bundle" --midi "$demo/demo-song.mid" --program "$demo/demo-song.fxp" \
        --content "$demo" --block $block --out "$work/lv2.wav" >/dev/null
    if ! cmp -s "$work/vst2.wav" "$work/lv2.wav"; then
        "$vst_host" compare "$work/vst2.wav" "$work/lv2.wav" || true
        echo "FAILED: blocks of $block: the LV2 render differs from the VST 2 render" >&2
        exit 1
    fi
    echo "blocks of $block: the same $(stat -c %s "$work/lv2.wav") bytes of WAV from both formats"
done
