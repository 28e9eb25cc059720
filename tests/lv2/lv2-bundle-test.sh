#!/usr/bin/env bash
# The LV2 bundle as LV2 hosts discover it: listed by lv2ls under its https URI, described by
# lv2info with the product's name, maker (and no empty e-mail address), filter and distortion
# classes, licence and stereo audio ports; its
# 29 parameters as input control ports in host order, each with its identifier as symbol, its name,
# range and default (the factory start-up preset's value), choices named, switches toggled, a log
# scale on the cutoff and the LFO rates, units; no parameter also as a patch property; the 13
# factory presets listed by name. Its control input takes the song position but announces no MIDI
# (hosts would treat it as a MIDI port: Ardour then sends it no position on an audio track).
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

! grep -q 'Author Email' <<<"$info" || fail "an empty e-mail address"
# Its classes, as a host that knows LV2's own classes files it (the system's lv2core bundle), and
# its licence.
classified="$(LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2" lv2info "$uri")"
grep -Eq '^\s*Class:\s+(Distortion|Filter) Plugin$' <<<"$classified" || fail "no filter or distortion class"
grep -q 'lv2:FilterPlugin' "$bundle/dsp.ttl" && grep -q 'lv2:DistortionPlugin' "$bundle/dsp.ttl" || fail "classes"
grep -q 'doap:license <http://usefulinc.com/doap/licenses/gpl>' "$bundle/dsp.ttl" || fail "licence"
! grep -q 'a lv2:Parameter' "$bundle/dsp.ttl" || fail "parameters also as patch properties"
! grep -q 'patch:writable' "$bundle/dsp.ttl" || fail "writable patch properties"

# One block of lv2info's text per port, as "index|symbol|name|minimum|maximum|default|properties|scale points".
ports="$(awk '
    function flush() { if (index_ != "") print index_ "|" sym "|" name "|" min "|" max "|" def "|" props "|" points }
    /^\tPort [0-9]+:/ { flush(); index_ = $2; sub(":", "", index_); sym = name = min = max = def = props = points = ""; inprops = 0; inpoints = 0; next }
    /^\t\tSymbol:/ { sym = $2; inprops = inpoints = 0; next }
    /^\t\tName:/ { $1 = ""; name = substr($0, 2); inprops = inpoints = 0; next }
    /^\t\tMinimum:/ { min = $2 + 0; next }
    /^\t\tMaximum:/ { max = $2 + 0; next }
    /^\t\tDefault:/ { def = $2 + 0; next }
    /^\t\tProperties:/ { props = props " " $2; inprops = 1; next }
    /^\t\tScale Points:/ { inpoints = 1; next }
    inprops && /^\t\t +http/ { props = props " " $1; next }
    inpoints && /=/ { points = points ";" $0; next }
    { inprops = 0 }
    END { flush() }' <<<"$info")"
port() { awk -F'|' -v s="$1" '$2 == s' <<<"$ports"; }
[ "$(awk -F'|' '$1 >= 9' <<<"$ports" | wc -l)" -eq 29 ] || fail "29 control ports after the wrapper's nine"
i=9
for symbol in Cutoff Resonance Filter_Type Drive Distortion_Routing Rate Bits LoFi_Routing Amplitude Dry_Wet_Mix \
    LFO_1_Rate LFO_1_Synced_Rate LFO_1_Sync LFO_1_Wave LFO_2_Rate LFO_2_Synced_Rate LFO_2_Sync LFO_2_Wave LFOs_Mix \
    Cutoff_Mod_Source Cutoff_Mod_Depth Resonance_Mod_Source Resonance_Mod_Depth Rate_Mod_Source Rate_Mod_Depth \
    Bits_Mod_Source Bits_Mod_Depth Dry_Wet_Mix_Mod_Source Dry_Wet_Mix_Mod_Depth; do
    [ "$(port "$symbol" | cut -d'|' -f1)" = "$i" ] || fail "port $i is not $symbol"
    i=$((i + 1))
done
# index|symbol|name|minimum|maximum|default, as lv2info prints them.
expect() { [ "$(port "$1" | cut -d'|' -f1-6)" = "$2" ] || fail "$1: $(port "$1" | cut -d'|' -f1-6), not $2"; }
expect Cutoff "9|Cutoff|Cutoff|80|18000|900"
expect Filter_Type "11|Filter_Type|Filter Type|0|3|3"
expect Bits "15|Bits|Bits|1|16|12"
expect Amplitude "17|Amplitude|Amp|-60|6|-3.2"
expect Dry_Wet_Mix "18|Dry_Wet_Mix|Dry / Wet|0|100|100"
expect LFO_1_Rate "19|LFO_1_Rate|LFO 1 RATE|0.01|60|0.2"
expect LFO_2_Sync "25|LFO_2_Sync|LFO 2 SYNC|0|1|0"
expect Cutoff_Mod_Source "28|Cutoff_Mod_Source|Cutoff Mod Source|0|3|1"
has() { port "$1" | cut -d'|' -f7 | grep -q "$2" || fail "$1 is not $2"; }
for symbol in Cutoff LFO_1_Rate LFO_2_Rate; do has "$symbol" port-props#logarithmic; done
for symbol in LFO_1_Sync LFO_2_Sync; do has "$symbol" lv2core#toggled; done
for symbol in Filter_Type Distortion_Routing LoFi_Routing LFO_1_Wave LFO_2_Synced_Rate Cutoff_Mod_Source; do
    has "$symbol" lv2core#enumeration
done
has Bits lv2core#integer
! port Drive | cut -d'|' -f7 | grep -q logarithmic || fail "Drive is not logarithmic"
points() { port "$1" | cut -d'|' -f8; }
for point in '0 = "LOWPASS"' '1 = "HIGHPASS"' '2 = "BANDPASS"' '3 = "NOTCH"'; do
    points Filter_Type | grep -qF "$point" || fail "Filter_Type's choice $point"
done
points LFO_1_Synced_Rate | grep -qF '"1/4d"' || fail "the synced rates by name"
points Cutoff_Mod_Source | grep -qF '"LFO 1"' || fail "the modulation sources by name"
# Units (lv2info does not print them).
for pair in Cutoff:hz LFO_1_Rate:hz Resonance:pc Dry_Wet_Mix:pc Amplitude:db; do
    awk -v s="\"${pair%%:*}\"" -v u="units:${pair##*:}" '
        $0 ~ "lv2:symbol " s { inside = 1 } inside && /units:unit/ { found = ($2 == u); exit } inside && /^\t\]/ { exit }
        END { exit !found }' "$bundle/dsp.ttl" || fail "${pair%%:*} in ${pair##*:}"
done

presets="$(sed -n '/Presets:/,/^$/p' <<<"$info" | sed '1s/.*Presets://' | awk 'NF' | sed 's/^[[:space:]]*//' | sort)"
[ "$(wc -l <<<"$presets")" -eq 13 ] || fail "13 presets listed, not $(wc -l <<<"$presets")"
for preset in "$(dirname "$0")"/../../resources/presets/*.lmp; do
    grep -qx "$(basename "$preset" .lmp)" <<<"$presets" || fail "preset $(basename "$preset" .lmp)"
done
grep -q 'time:Position' "$bundle/dsp.ttl" || fail "the control input takes the song position"
! grep -q 'midi:MidiEvent' "$bundle/dsp.ttl" || fail "no port announces MIDI"
echo "LV2 bundle OK"
