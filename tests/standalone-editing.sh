#!/usr/bin/env bash
# Editing by hand in the Standalone application under Xvfb, with real pointer and key events: the
# readout on hover, a drag undone by Ctrl+Z at once, a typed value, an undone one, a Shift-drag, a typed tempo, a reset taken back
# by undo; then the application's own close button, which stores the state the checks read. Photographs go to the folder given second.
set -uo pipefail
app="$1"
photos="$2"
home="$(mktemp -d /tmp/lowmancer-standalone-home-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME
# The sound system's client files (PulseAudio's ALSA plug-in) stay in the test's own folder.
export XDG_RUNTIME_DIR="$home/run" JACK_NO_START_SERVER=1
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
mkdir -p "$home/.config/Tessa_Line" "$photos"
cat >"$home/.config/Tessa_Line/Lowmancer.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="windowSize" val="100"/>
</PROPERTIES>
XML

xvfb-run -a -s "-screen 0 1280x1024x24" timeout 120 bash -c '
    set -u
    app="$1"; photos="$2"
    "$app" >/dev/null 2>&1 &
    pid=$!
    window="$(xdotool search --sync --name "^Lowmancer$" | head -n 1)"
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$window")"
    shot() { import -window root -crop 640x400+$ox+$oy "$photos/standalone-editing-$1.png"; }
    # Pixels of the readout grey in the area above the cutoff knob.
    readout() { convert "$photos/standalone-editing-$1.png" +repage -crop 100x32+30+8 +repage \
        -fill black +opaque "#BDBDBD" -fill white -opaque "#BDBDBD" -format "%[fx:round(mean*w*h)]" info:; }
    at() { xdotool mousemove $((ox + $1)) $((oy + $2)); sleep 0.3; }
    # The editor lies below the frame: its Filter accent line is row 25 at column 100.
    import -window root /tmp/whole-$$.png
    ox=$((X + 1)); oy=""
    for y in $(seq "$Y" $((Y + 120))); do
        c="$(convert /tmp/whole-$$.png -format "%[hex:p{$((ox + 100)),$y}]" info:)"
        if [ "${c:0:6}" = "4BC89A" ]; then oy=$((y - 25)); break; fi
    done
    rm -f /tmp/whole-$$.png
    [ -n "$oy" ] || { echo "FAIL: the editor is not in the window" >&2; kill $pid; exit 1; }

    at 600 380; sleep 1; shot rest; rest=$(readout rest)
    at 80 59; sleep 0.5; shot hover; hover=$(readout hover)
    [ "$hover" -gt $((rest + 200)) ] || { echo "FAIL: no readout on hover ($rest, $hover)" >&2; kill $pid; exit 1; }
    # A drag is a click in the window: the keyboard comes with it, so Ctrl+Z right after it undoes it.
    xdotool mousedown 1; for dy in 10 20 30 40; do at 80 $((59 - dy)); done; xdotool mouseup 1; sleep 0.3
    at 600 380; sleep 0.5; shot dragged
    xdotool key ctrl+z; sleep 0.5; shot drag-undone

    typeinto() { # control x, control y, text
        at "$1" "$2"; xdotool click 3; sleep 0.7
        at $(($1 + 10)) $(($2 + 32)); xdotool click 1; sleep 0.7
        at "$1" "$2"; xdotool click 1; sleep 0.3
        xdotool key ctrl+a type --delay 30 "$3"; xdotool key Return; sleep 0.5
    }
    typeinto 80 59 "1.5k"
    at 80 59; sleep 0.5; shot typed
    typeinto 239 59 "50 %"
    at 15 392; xdotool click 1; sleep 0.3; xdotool key ctrl+z; sleep 0.5
    # Dry/wet from 100 % (the factory preset'"'"'s) down 100 pixels with Shift held: a quarter of a plain drag (40 %).
    at 560 155; xdotool keydown shift mousedown 1; sleep 0.2
    for dy in 25 50 75 100; do at 560 $((155 + dy)); done
    xdotool mouseup 1 keyup shift; sleep 0.5
    # The title bar'"'"'s tempo, typed, then Options and "Reset to default state" (its last item),
    # which sets everything as a new instance starts; a click in the window and Ctrl+Z takes it back.
    xdotool mousemove $((X + 113)) $((Y + 14)) click 1; sleep 0.5
    xdotool key ctrl+a type --delay 30 "90 bpm"; xdotool key Return; sleep 0.5
    at 600 380; shot before-reset
    xdotool mousemove $((X + 38)) $((Y + 14)) click 1; sleep 0.8
    xdotool key Up Return; sleep 1
    at 600 380; shot reset
    at 15 392; xdotool click 1; sleep 0.3; xdotool key ctrl+z; sleep 0.8
    at 600 380; shot reset-undone
    # The frame'"'"'s close button (top right) stores the state and quits.
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)); sleep 0.3; xdotool click 1
    for i in $(seq 50); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.2; done
    echo "FAIL: the Standalone did not close" >&2; kill $pid; exit 1
' _ "$app" "$photos" || exit 1

settings="$(grep -rl 'filterState' "$home/.config" | head -n 1)"
[ -n "$settings" ] || { echo "FAIL: the Standalone stored no state" >&2; exit 1; }
state="$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings")"
# The framework's own base-64 form ("size." then six bits a character, lowest first) of its binary
# XML (eight bytes of header, then the text).
xml="$(python3 -c '
import sys
chars = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
size, text = sys.argv[1].split(".", 1)
out = bytearray(int(size))
for i, c in enumerate(text):
    v = chars.index(c)
    for b in range(6):
        bit = 6 * i + b
        if v >> b & 1 and bit // 8 < len(out):
            out[bit // 8] |= 1 << (bit % 8)
print(out[8:].rstrip(b"\0").decode("utf-8"))' "$state")"
value() { sed -n "s/.*id=\"$1\" value=\"\([^\"]*\)\".*/\1/p" <<<"$(tr '>' '\n' <<<"$xml")" | head -n 1; }
# A new user starts on the factory preset: its resonance is what undo must give back.
started="$(grep -o 'id="Resonance" value="[^"]*"' "$(dirname "$0")/../resources/presets/Hollow_Ox.lmp" | sed 's/.*value="\(.*\)"/\1/')"
cutoff="$(value Cutoff)"; resonance="$(value Resonance)"; drywet="$(value Dry_Wet_Mix)"
fail=0
differ() { compare -metric AE "$photos/standalone-editing-$1.png" "$photos/standalone-editing-$2.png" null: 2>&1; }
# The cutoff knob's own pixels.
knob() {
    for f in "$1" "$2"; do
        convert "$photos/standalone-editing-$f.png" +repage -crop 70x50+30+25 +repage "$home/knob-$f.png"
    done
    compare -metric AE "$home/knob-$1.png" "$home/knob-$2.png" null: 2>&1
}
[ "$(knob rest dragged)" -gt 50 ] || { echo "FAIL: the drag moved no knob" >&2; fail=1; }
[ "$(knob rest drag-undone)" -eq 0 ] || { echo "FAIL: Ctrl+Z right after a drag did not undo it" >&2; fail=1; }
[ "$(differ before-reset reset)" -gt 500 ] || { echo "FAIL: the reset changed nothing" >&2; fail=1; }
[ "$(differ before-reset reset-undone)" -eq 0 ] || { echo "FAIL: undo did not take the reset back" >&2; fail=1; }
tempo="$(sed -n 's/.*name="lowmancerTempo" val="\([^"]*\)".*/\1/p' "$settings")"
[ "$tempo" = "90.0" ] || [ "$tempo" = "90" ] || { echo "FAIL: the typed tempo is ${tempo:-not kept}, not 90" >&2; fail=1; }
[ "$cutoff" = "1500.0" ] || { echo "FAIL: typed \"1.5k\" gave cutoff $cutoff" >&2; fail=1; }
[ "$resonance" = "$started" ] || { echo "FAIL: the typed resonance was not undone ($resonance, not $started)" >&2; fail=1; }
awk -v v="$drywet" 'BEGIN { exit !(v >= 89 && v <= 91) }' || { echo "FAIL: Shift-drag left dry/wet at $drywet, not 90" >&2; fail=1; }
[ $fail -eq 0 ] && echo "Standalone editing OK (cutoff $cutoff, resonance $resonance, dry/wet $drywet; tempo $tempo; reset undone)"
exit $fail
