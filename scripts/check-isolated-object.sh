#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# An object built for a wider instruction set (the AVX2 lane kernels) must define no function but its entry
# points: a weak or global copy of any shared function could be the one the linker keeps, and would then run
# its AVX2 instructions on processors without them.
#   check-isolated-object.sh OBJECT ENTRY...   -> OBJECT defines only the functions ENTRY...
set -euo pipefail
object=$1
shift
defined=$(nm -C --defined-only "$object" | grep -E ' [TWiu] ' | cut -d' ' -f3- || true)
unexpected=$(grep -vxF -f <(printf '%s\n' "$@") <<<"$defined" || true)
if [[ -z $defined ]]; then
    echo "$object defines none of $*" >&2
    exit 1
fi
if [[ -n $unexpected ]]; then
    echo "$object defines more than its entry points:" >&2
    echo "$unexpected" >&2
    exit 1
fi
