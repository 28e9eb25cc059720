#!/usr/bin/env bash
# `make install` in a temporary HOME that already holds other plug-ins and the user's own presets:
# every plug-in lands in the user's folders and the factory presets are added, while everything the
# user already has keeps its own content.
set -euo pipefail
build="$1"
home="$(mktemp -d /tmp/lowmancer-install-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME

presets="$home/.config/Tessa_Line/Presets/Lowmancer"
mkdir -p "$presets"
printf 'my own Hollow_Ox' > "$presets/Hollow_Ox.lmp"
printf 'my own sound' > "$presets/My_Bass.lmp"
others=("$home/.vst3/Other.vst3/Contents/x86_64-linux/Other.so" "$home/.lv2/Other.lv2/manifest.ttl"
        "$home/.vst/Other.so")
for f in "${others[@]}"; do mkdir -p "$(dirname "$f")"; printf 'another maker' > "$f"; done

"$(dirname "$0")/../scripts/install-plugins" "$build" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$home/.vst3/Lowmancer.vst3/Contents/x86_64-linux/Lowmancer.so" ] || fail "VST3 bundle"
[ -f "$home/.lv2/Lowmancer.lv2/manifest.ttl" ] || fail "LV2 bundle"
[ -f "$home/.vst/Lowmancer.so" ] || fail "VST2 module"
[ "$(cat "$presets/Hollow_Ox.lmp")" = "my own Hollow_Ox" ] || fail "a user's preset was overwritten"
[ -f "$presets/Tape_Wobble.lmp" ] || fail "factory presets"
factory=$(ls "$(dirname "$0")/../resources/presets"/*.lmp | wc -l)
[ "$(ls "$presets"/*.lmp | wc -l)" -eq $((factory + 1)) ] || fail "every factory preset"
[ "$(cat "$presets/My_Bass.lmp")" = "my own sound" ] || fail "the user's own preset"
for f in "${others[@]}"; do [ "$(cat "$f")" = "another maker" ] || fail "another plug-in: $f"; done

# Installing again changes nothing the user has.
printf 'edited' > "$presets/Tape_Wobble.lmp"
"$(dirname "$0")/../scripts/install-plugins" "$build" >/dev/null
[ "$(cat "$presets/Tape_Wobble.lmp")" = "edited" ] || fail "a second install overwrote a preset"
# make uninstall removes exactly what make install added: the user's things and presets stay.
"$(dirname "$0")/../scripts/install-plugins" --uninstall >/dev/null
for f in "$home/.vst3/Lowmancer.vst3" "$home/.lv2/Lowmancer.lv2" "$home/.vst/Lowmancer.so" \
         "$home/.local/bin/Lowmancer"; do
    [ ! -e "$f" ] || fail "uninstall left $f"
done
for f in "${others[@]}"; do [ "$(cat "$f")" = "another maker" ] || fail "uninstall removed $f"; done
[ "$(cat "$presets/My_Bass.lmp")" = "my own sound" ] || fail "uninstall touched the presets"
echo "install OK"
