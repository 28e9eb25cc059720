#!/usr/bin/env bash
# The Standalone application starts under Xvfb (no audio device) and keeps running until stopped.
set -uo pipefail
app="$1"
timeout 4 xvfb-run -a -s "-screen 0 1280x1024x24" "$app" >/tmp/lowmancer-standalone.log 2>&1
status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL: the Standalone ended by itself with status $status" >&2
    cat /tmp/lowmancer-standalone.log >&2
    exit 1
fi
echo "Standalone OK"
