#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The plug-in library must export its entry point and nothing else.
#   check-exports.sh linux KUVARO.so      -> exactly main and VSTPluginMain
#   check-exports.sh windows KUVARO.dll   -> main among the DLL's exports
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
    exports=$(i686-w64-mingw32-objdump -p "$library" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
    if ! grep -qE '\] main$' <<<"$exports" || ! grep -qE '\] VSTPluginMain$' <<<"$exports"; then
        echo "$library does not export main and VSTPluginMain:" >&2
        echo "$exports" >&2
        exit 1
    fi
    if i686-w64-mingw32-objdump -p "$library" | grep -iE 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)'; then
        echo "$library needs compiler runtime DLLs" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: check-exports.sh linux|windows LIBRARY" >&2
    exit 2
    ;;
esac
echo "exports of $library: ok"
