#!/usr/bin/env bash
# The Standalone application, started for the first time by a new user (a fresh HOME, no presets
# folder), under Xvfb with no audio device: it keeps running until stopped and sets up the user's
# presets folder with the factory bank it carries.
set -uo pipefail
app="$1"
shipped="$(dirname "$0")/../resources/presets"
home="$(mktemp -d /tmp/lowmancer-standalone-home-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME

timeout 4 xvfb-run -a -s "-screen 0 1280x1024x24" "$app" >"$home/standalone.log" 2>&1
status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL: the Standalone ended by itself with status $status" >&2
    cat "$home/standalone.log" >&2
    exit 1
fi

presets="$home/.config/Tessa_Line/Presets/Lowmancer"
for preset in "$shipped"/*.lmp; do
    cmp -s "$preset" "$presets/$(basename "$preset")" || { echo "FAIL: factory preset $(basename "$preset")" >&2; exit 1; }
done
echo "Standalone OK"
