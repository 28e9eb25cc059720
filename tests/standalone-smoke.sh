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
# The sound system's client files (PulseAudio's ALSA plug-in) stay in the test's own folder; the
# time limit runs inside xvfb-run, which then ends by itself and removes its own folder.
export XDG_RUNTIME_DIR="$home/run" JACK_NO_START_SERVER=1
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

xvfb-run -a -s "-screen 0 1280x1024x24" timeout 4 "$app" >"$home/standalone.log" 2>&1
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
# The window size the user chose last (200 %) sizes the Standalone's window: the editor is drawn
# at 1280 x 800 inside the application's frame (title bar and the muted-input notice above it).
cat >"$home/.config/Tessa_Line/Lowmancer.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="windowSize" val="200"/>
</PROPERTIES>
XML
geometryOn() { # screen size; prints the window's X, Y, WIDTH and HEIGHT lines
    timeout 20 xvfb-run -a -s "-screen 0 $1x24" bash -c '
        "$1" >/dev/null 2>&1 &
        app=$!
        window="$(xdotool search --sync --name "^Lowmancer$" | head -n 1)"
        sleep 2
        xdotool getwindowgeometry --shell "$window"
        kill "$app"' _ "$app"
}
geometry="$(geometryOn 1600x1200)"
width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
if [ -z "$width" ] || [ "$width" -lt 1280 ] || [ "$width" -gt 1290 ] || [ "$height" -lt 800 ] || [ "$height" -gt 900 ]; then
    echo "FAIL: at 200 % the Standalone's window is ${width:-?} x ${height:-?}, not 1280 x 800 and its frame" >&2
    exit 1
fi
# On a 1366 x 768 display 200 % does not fit: the window takes 175 % (1120 x 700 and its frame),
# wholly on the display, title bar included.
small="$(geometryOn 1366x768)"
eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=' <<<"$small" | sed 's/^/small_/')"
if [ "${small_WIDTH:-0}" -lt 1120 ] || [ "${small_WIDTH:-0}" -gt 1130 ] || [ "${small_Y:--1}" -lt 0 ] ||
    [ $((small_Y + small_HEIGHT)) -gt 768 ] || [ "${small_X:--1}" -lt 0 ] || [ $((small_X + small_WIDTH)) -gt 1366 ]; then
    echo "FAIL: on 1366 x 768 the window is ${small_WIDTH:-?} x ${small_HEIGHT:-?} at ${small_X:-?}, ${small_Y:-?}" >&2
    exit 1
fi

# A home whose settings files (the application's own, Lowmancer's, and the folder list the
# configuration folder is found from) are named pipes: they are left alone, and the application
# starts all the same and sets up the presets folder.
hostile="$home/hostile"
mkdir -p "$hostile/.config/Tessa_Line"
for f in .config/Lowmancer.settings .config/Tessa_Line/Lowmancer.settings .config/user-dirs.dirs; do
    mkfifo "$hostile/$f"
done
HOME="$hostile" xvfb-run -a -s "-screen 0 1280x1024x24" timeout 6 "$app" >"$home/hostile.log" 2>&1
status=$?
if [ "$status" -ne 124 ] || [ ! -f "$hostile/.config/Tessa_Line/Presets/Lowmancer/Hollow_Ox.lmp" ]; then
    echo "FAIL: with pipes for settings files the Standalone did not start (status $status)" >&2
    cat "$home/hostile.log" >&2
    exit 1
fi
for f in .config/Lowmancer.settings .config/Tessa_Line/Lowmancer.settings .config/user-dirs.dirs; do
    [ -p "$hostile/$f" ] || { echo "FAIL: ~/$f was replaced" >&2; exit 1; }
done
echo "Standalone OK (at 200 %: ${width} x ${height}; on 1366 x 768: ${small_WIDTH} x ${small_HEIGHT} at ${small_X}, ${small_Y}; pipes for settings files left alone)"
