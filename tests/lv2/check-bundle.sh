#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The bundle as real LV2 clients see it: lv2ls lists the plug-in, lv2info shows its ports (a control input
# per parameter (every one the Turtle declares, at least the 720 of the slots), eight audio outputs, the event
# input, the Host tempo switch and the free-wheeling input) and its UI without an error, and sord_validate finds the bundle's Turtle valid against the LV2
# schemas installed on the system.
# usage: check-bundle.sh BUNDLE_DIR WORK_DIR
set -euo pipefail
bundle=$1
mkdir -p "$2"
work=$(mktemp -d "$2/lv2-bundle-XXXXXX")
trap 'rm -rf "$work"' EXIT
uri=urn:halvo:kuvaro

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# LV2_PATH names folders of bundles: one that holds this bundle alone, then the system's LV2 schemas.
mkdir "$work/path"
ln -s "$(cd "$bundle" && pwd)" "$work/path/KUVARO.lv2"
export LV2_PATH="$work/path:/usr/lib/lv2"

listed=$(lv2ls 2>"$work/lv2ls.err")
grep -qx "$uri" <<<"$listed" || fail "lv2ls does not list $uri (it lists: $listed)"

lv2info "$uri" >"$work/info.txt" 2>"$work/info.err" || fail "lv2info failed: $(cat "$work/info.err")"
if grep -qi error "$work/info.err" "$work/info.txt"; then
    fail "lv2info reports an error: $(grep -i error "$work/info.err" "$work/info.txt" | head -5)"
fi
# Each port's block starts with "Port N:" and lists its types, one a line.
count_ports() {
    awk -v a="$1" -v b="$2" '
        /^\tPort [0-9]+:/ { if (has_a && has_b) n++; has_a = 0; has_b = 0; next }
        index($0, a) { has_a = 1 } index($0, b) { has_b = 1 }
        END { if (has_a && has_b) n++; print n + 0 }' "$work/info.txt"
}
controls=$(count_ports "lv2core#ControlPort" "lv2core#InputPort")
audio=$(count_ports "lv2core#AudioPort" "lv2core#OutputPort")
atoms=$(count_ports "atom#AtomPort" "lv2core#InputPort")
parameters=$(grep -c "a lv2:InputPort, lv2:ControlPort" "$bundle/KUVARO.ttl")
[[ $parameters -ge 720 ]] || fail "the Turtle declares $parameters control inputs, fewer than the 720 slot parameters"
[[ $controls -eq $parameters ]] || fail "lv2info shows $controls control inputs, not the $parameters declared"
[[ $audio -eq 8 ]] || fail "lv2info shows $audio audio outputs, not 8"
[[ $atoms -eq 1 ]] || fail "lv2info shows $atoms atom inputs, not 1"
grep -q "$uri#ui" "$work/info.txt" || fail "lv2info shows no UI"
grep -q "ui#X11UI" "$work/info.txt" || fail "the UI is not an X11 UI"
grep -q "Slot 01 Start" "$work/info.txt" || fail "the first control is not named Slot 01 Start"
grep -q "Slot 48 Output" "$work/info.txt" || fail "the last slot's output control is missing"
grep -q "Host tempo" "$work/info.txt" || fail "the Host tempo switch has no control"
grep -q "lv2core#freeWheeling" "$work/info.txt" || fail "no control has the free-wheeling designation"

schemas=(/usr/lib/lv2/*/*.ttl)
sord_validate "${schemas[@]}" "$bundle"/*.ttl >"$work/validate.txt" 2>&1 || true
if ! grep -q "Found 0 errors" "$work/validate.txt"; then
    fail "sord_validate: $(grep -v '^$' "$work/validate.txt" | tail -20)"
fi
echo "bundle ok: $controls controls, $audio outputs, $atoms event input, the X11 UI; Turtle valid"
