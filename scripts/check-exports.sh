#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The plug-in library must export its entry point and nothing else.
#   check-exports.sh linux KUVARO.so      -> exactly main and VSTPluginMain
#   check-exports.sh windows KUVARO.dll   -> main and VSTPluginMain among the DLL's exports (32 or 64 bit), no
#                                            compiler runtime DLLs, no debug sections
#   check-exports.sh lv2 PLUGIN.so UI.so      -> lv2_descriptor and lv2ui_descriptor alone, one each
set -euo pipefail
kind=$1
library=$2
case "$kind" in
linux)
    exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
    if [[ "$exported" != "VSTPluginMain main " ]]; then
        echo "unexpected exports of $library: $exported" >&2
        exit 1
    fi
    ;;
windows)
    objdump=i686-w64-mingw32-objdump
    if x86_64-w64-mingw32-objdump -f "$library" 2>/dev/null | grep -q 'file format pei-x86-64'; then
        objdump=x86_64-w64-mingw32-objdump
    fi
    exports=$($objdump -p "$library" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
    if ! grep -qE '\] main$' <<<"$exports" || ! grep -qE '\] VSTPluginMain$' <<<"$exports"; then
        echo "$library does not export main and VSTPluginMain:" >&2
        echo "$exports" >&2
        exit 1
    fi
    if $objdump -p "$library" | grep -iE 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)'; then
        echo "$library needs compiler runtime DLLs" >&2
        exit 1
    fi
    if $objdump -h "$library" | grep -E ' \.debug_'; then
        echo "$library carries debug sections" >&2
        exit 1
    fi
    ;;
lv2)
    for pair in "$library lv2_descriptor" "$3 lv2ui_descriptor"; do
        read -r binary expected <<<"$pair"
        exported=$(nm -D --defined-only "$binary" | awk '{print $3}' | sort | tr '\n' ' ')
        if [[ "$exported" != "$expected " ]]; then
            echo "unexpected exports of $binary: $exported" >&2
            exit 1
        fi
    done
    ;;
*)
    echo "usage: check-exports.sh linux|windows LIBRARY | lv2 PLUGIN UI" >&2
    exit 2
    ;;
esac
echo "exports of $library: ok"
