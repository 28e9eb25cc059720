#!/usr/bin/env bash
# The LV2 in Debian's plain command-line hosts. lv2file renders a file through it at any block
# length (longer ones than any buffer included), with its control ports set (-p) or one of the
# bundle's presets (-P): the samples are lowmancer-render's for the same settings, bit for bit (an
# LV2 instance starts at the start-up preset, which the renderer loads). lv2bench, which offers no
# options and no bounded block lengths, runs it at block lengths from 1 frame to 100000.
set -euo pipefail

bundle="$1"
renderer="$2"
presets="$(cd "$(dirname "$0")/../../resources/presets" && pwd)"
uri="https://tessaline.audio/plugins/lowmancer"
export LV2_PATH
LV2_PATH="$(dirname "$bundle")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The instances' presets folder is a home of the test's own, never the user's.
export HOME="$tmp/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$renderer" --write-demo-signal "$tmp/in.wav" --sample-rate 44100

# lv2file's arguments, then "--", then the renderer's; both at block length $block.
same() {
    local lv2file_args=() render_args=()
    while [ "$1" != "--" ]; do lv2file_args+=("$1"); shift; done
    shift
    render_args=("$@")
    rm -f "$tmp/lv2file.wav" "$tmp/render.wav"
    # lv2file reads its numbers in the C locale's way whatever the user's is.
    LC_ALL=C lv2file -b "$block" "${lv2file_args[@]}" -i "$tmp/in.wav" -o "$tmp/lv2file.wav" "$uri" \
        >"$tmp/lv2file.log" 2>&1 || { cat "$tmp/lv2file.log" >&2; fail "lv2file ${lv2file_args[*]} -b $block"; }
    "$renderer" --block "$block" "${render_args[@]}" "$tmp/in.wav" "$tmp/render.wav"
    sox -V1 "$tmp/lv2file.wav" -t f32 "$tmp/lv2file.raw"
    sox -V1 "$tmp/render.wav" -t f32 "$tmp/render.raw"
    [ -s "$tmp/render.raw" ] || fail "the renderer wrote nothing"
    cmp -s "$tmp/lv2file.raw" "$tmp/render.raw" ||
        fail "lv2file ${lv2file_args[*]} -b $block is not lowmancer-render ${render_args[*]} --block $block"
}

startup=(--preset "$presets/Hollow_Ox.lmp")
for block in 1 512 8192 20000; do
    same -- "${startup[@]}"
done
block=4096
same -p Cutoff:2500 -p Filter_Type:1 -p Bits:6 -p Amplitude:-6.5 -- \
    "${startup[@]}" --set Cutoff=2500 --set Filter_Type=1 --set Bits=6 --set Amplitude=-6.5
block=30000
same -P Warm_Drive -- --preset "$presets/Warm_Drive.lmp"
same -P Crushed_Drums -p Cutoff:4000 -- --preset "$presets/Crushed_Drums.lmp" --set Cutoff=4000

for block in 1 512 8192 100000; do
    # (lv2bench 0.24 takes its options only without a plug-in's URI; LV2_PATH holds only ours.)
    report="$(lv2bench -b "$block" -n 100000 2>&1)" || fail "lv2bench -b $block: $report"
    grep -Eq "^[0-9.]+ $uri\$" <<<"$report" || fail "lv2bench -b $block did not run it: $report"
done
echo "lv2file and lv2bench OK"
