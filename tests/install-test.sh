#!/usr/bin/env bash
# `make install` in a temporary HOME: every plug-in lands in the user's folders and the factory
# presets are added, while a preset the user already has keeps its own content.
set -euo pipefail
build="$1"
home="$(mktemp -d /tmp/lowmancer-install-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME

presets="$home/.config/Tessa_Line/Presets/Lowmancer"
mkdir -p "$presets"
printf 'my own Hollow_Ox' > "$presets/Hollow_Ox.lmp"

"$(dirname "$0")/../scripts/install-plugins" "$build" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$home/.vst3/Lowmancer.vst3/Contents/x86_64-linux/Lowmancer.so" ] || fail "VST3 bundle"
[ -f "$home/.lv2/Lowmancer.lv2/manifest.ttl" ] || fail "LV2 bundle"
[ -f "$home/.vst/Lowmancer.so" ] || fail "VST2 module"
[ "$(cat "$presets/Hollow_Ox.lmp")" = "my own Hollow_Ox" ] || fail "a user's preset was overwritten"
[ -f "$presets/Tape_Wobble.lmp" ] || fail "factory presets"
factory=$(ls "$(dirname "$0")/../resources/presets"/*.lmp | wc -l)
[ "$(ls "$presets"/*.lmp | wc -l)" -eq "$factory" ] || fail "every factory preset"

# Installing again changes nothing the user has.
printf 'edited' > "$presets/Tape_Wobble.lmp"
"$(dirname "$0")/../scripts/install-plugins" "$build" >/dev/null
[ "$(cat "$presets/Tape_Wobble.lmp")" = "edited" ] || fail "a second install overwrote a preset"
echo "install OK"
