#!/usr/bin/env bash
# The LV2 bundle as LV2 hosts discover it: listed by lv2ls under its https URI, described by
# lv2info with the product's name, maker and stereo audio ports, and its 29 parameters declared;
# its control input takes the song position but announces no MIDI (hosts would treat it as a MIDI
# port: Ardour then sends it no position on an audio track).
set -euo pipefail

bundle="$1"
uri="https://tessaline.audio/plugins/lowmancer"
export LV2_PATH
LV2_PATH="$(dirname "$bundle")"

fail() { echo "FAIL: $*" >&2; exit 1; }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"

info="$(lv2info "$uri")"
grep -Eq '^\s*Name:\s+Lowmancer$' <<<"$info" || fail "name"
grep -Eq '^\s*Author:\s+Tessa_Line$' <<<"$info" || fail "author"
grep -q 'Binary:.*libLowmancer.so' <<<"$info" || fail "binary"
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    grep -Eq "Symbol:\s+$symbol$" <<<"$info" || fail "port $symbol"
done
[ "$(grep -c 'lv2core#AudioPort' <<<"$info")" -eq 4 ] || fail "four audio ports"

params=$(grep -c 'a lv2:Parameter' "$bundle/dsp.ttl")
[ "$params" -eq 29 ] || fail "29 parameters, found $params"
for label in '"Cutoff"' '"Amp"' '"Dry / Wet"' '"LFO 1 SYNCED RATE"' '"Dry/Wet Mod Source"'; do
    grep -q "rdfs:label $label" "$bundle/dsp.ttl" || fail "parameter $label"
done
grep -q 'time:Position' "$bundle/dsp.ttl" || fail "the control input takes the song position"
! grep -q 'midi:MidiEvent' "$bundle/dsp.ttl" || fail "no port announces MIDI"
echo "LV2 bundle OK"
