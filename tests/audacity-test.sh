#!/usr/bin/env bash
# Audacity 3.2 (Debian 12) as a new user meets it, with Lowmancer in ~/.lv2 and ~/.vst (Audacity
# hosts no VST3):
# 1. its plug-in scan (a process of its own) loads both and lists both as valid and enabled;
# 2. driven through its scripting pipe (mod-script-pipe), it applies the VST 2.4 to a 48 kHz file
#    and exports 32-bit float: the samples equal lowmancer-render's with the preset a new instance
#    starts with. (Audacity sets the track's rate only after processing has begun.)
# Usage: audacity-test.sh LV2_BUNDLE VST2_MODULE RENDERER
set -uo pipefail
lv2="$1"
vst="$2"
renderer="$3"
command -v audacity >/dev/null || { echo "FAIL: Audacity is not installed (scripts/bootstrap installs it)" >&2; exit 1; }
pipe_to="/tmp/audacity_script_pipe.to.$(id -u)"
pipe_from="/tmp/audacity_script_pipe.from.$(id -u)"
if [ -e "$pipe_to" ] && pgrep -u "$(id -u)" -x audacity >/dev/null; then
    echo "SKIP: an Audacity of yours is running with its scripting pipe open"
    exit 0
fi
rm -f "$pipe_to" "$pipe_from"

home="$(mktemp -d /tmp/lowmancer-audacity-home-XXXXXX)"
runner=
stop_audacity() {
    [ -n "$runner" ] || return 0
    # Audacity writes its settings as it quits: wait for it before anything reads or edits them.
    local app
    app="$(pgrep -P "$runner" -x audacity)"
    [ -n "$app" ] && kill -TERM "$app" 2>/dev/null
    for _ in $(seq 1 50); do
        { [ -n "$app" ] && kill -0 "$app" 2>/dev/null; } || break
        sleep 0.2
    done
    [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
    pkill -TERM -P "$runner" 2>/dev/null
    wait "$runner" 2>/dev/null
    runner=
}
trap 'stop_audacity; [ -n "${KEEP_HOME:-}" ] || rm -rf "$home"; rm -f "$pipe_to" "$pipe_from"' EXIT
mkdir -p "$home/.lv2" "$home/.vst"
cp -R "$lv2" "$home/.lv2/"
cp "$vst" "$home/.vst/"
config="$home/.config/audacity"
# Audacity keeps its unsaved projects in /var/tmp/audacity-$USER unless told otherwise; there they
# would turn into a recovery dialog at the user's own next start.
mkdir -p "$config" "$home/audacity-temp"
printf '[Directories]\nTempDir=%s\n' "$home/audacity-temp" >"$config/audacity.cfg"
# The system's sound servers stay out of it: no JACK server is started for Audacity's audio
# library, and PulseAudio's ALSA plug-in spawns no daemon in the test's home.
mkdir -p "$home/.config/pulse"
mkdir -m 700 -p "$home/run"
printf 'autospawn = no\n' >"$home/.config/pulse/client.conf"
start_audacity() {
    HOME="$home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$home/run" JACK_NO_START_SERVER=1 xvfb-run -a -s "-screen 0 1280x1024x24" audacity >>"$home/audacity.log" 2>&1 &
    runner=$!
}

# 1. The scan: Audacity writes its registry once it is done.
start_audacity
for _ in $(seq 1 120); do
    sleep 1
    listed="$(grep -c 'Path=.*[Ll]owmancer' "$config/pluginregistry.cfg" 2>/dev/null)" || true
    [ "${listed:-0}" -ge 2 ] && break
done
sleep 2
stop_audacity

status=0
check() {
    local family="$1" path="$2"
    local entry
    entry="$(grep -A12 -F "Path=$path" "$config/pluginregistry.cfg" 2>/dev/null | sed -n '1,/^\[/p')"
    if [ -z "$entry" ]; then
        echo "FAIL: Audacity did not list the $family plug-in ($path)" >&2
        status=1
    elif ! grep -q '^Valid=1' <<<"$entry" || ! grep -q '^Enabled=1' <<<"$entry"; then
        echo "FAIL: Audacity lists the $family plug-in as not valid or not enabled:" >&2
        echo "$entry" >&2
        status=1
    else
        echo "ok: $family listed as valid and enabled"
    fi
}
check LV2 "https://tessaline.audio/plugins/lowmancer"
check "VST 2.4" "$home/.vst/$(basename "$vst")"

# 2. The scripting module is new after the first start; enabled, it opens its pipe.
sed -i 's/^mod-script-pipe=[0-9]*$/mod-script-pipe=1/' "$config/audacity.cfg"
grep -q '^mod-script-pipe=1' "$config/audacity.cfg" || { echo "FAIL: no scripting module in Audacity's settings" >&2; exit 1; }
start_audacity
for _ in $(seq 1 60); do
    sleep 1
    [ -p "$pipe_to" ] && [ -p "$pipe_from" ] && break
done
[ -p "$pipe_to" ] || { echo "FAIL: Audacity's scripting pipe did not open" >&2; cat "$home/audacity.log" >&2; exit 1; }

"$renderer" --write-demo-signal "$home/in.wav" --sample-rate 48000
HOME="$home" "$renderer" --preset Hollow_Ox "$home/in.wav" "$home/expected.wav"
timeout 120 python3 - "$pipe_to" "$pipe_from" "$home" <<'PY' || status=1
import struct, sys, array
to, fr, home = open(sys.argv[1], 'w'), open(sys.argv[2]), sys.argv[3]

def command(text):
    to.write(text + '\n'); to.flush()
    lines = []
    while True:
        line = fr.readline()
        if not line:
            break
        lines.append(line.rstrip('\n'))
        if line.startswith('BatchCommand finished'):
            fr.readline()
            break
    if not lines or lines[-1] != 'BatchCommand finished: OK':
        sys.exit('FAIL: Audacity answered "%s" with: %s' % (text, ' / '.join(lines)))

command('SetPreference: Name="FileFormats/ExportFormat_SF1_Type/WAV_10000" Value="6"')  # 32-bit float
command('Import2: Filename="%s/in.wav"' % home)
command('SelectAll:')
command('Lowmancer:')
command('Export2: Filename="%s/audacity.wav" NumChannels=2' % home)

def audio(path):
    data = open(path, 'rb').read()
    at, rate = 12, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        if tag == b'fmt ':
            tag_format, channels, rate, _, _, bits = struct.unpack('<HHIIHH', data[at + 8:at + 24])
            if (tag_format, bits) != (3, 32):
                sys.exit('FAIL: %s is not 32-bit float' % path)
        if tag == b'data':
            samples = array.array('f')
            samples.frombytes(data[at + 8:at + 8 + size])
            return rate, samples
        at += 8 + size + (size & 1)
    sys.exit('FAIL: no audio in %s' % path)

rate, got = audio(home + '/audacity.wav')
_, expected = audio(home + '/expected.wav')
if rate != 48000 or len(got) != len(expected) or got != expected:
    worst = max((abs(a - b) for a, b in zip(got, expected)), default=0.0)
    sys.exit('FAIL: Audacity\'s render differs from lowmancer-render (%d Hz, %d vs %d samples, largest difference %g)'
             % (rate, len(got), len(expected), worst))
print('ok: the VST 2.4 in Audacity renders a 48 kHz file as lowmancer-render does, sample for sample')
PY
exit "$status"
