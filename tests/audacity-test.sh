#!/usr/bin/env bash
# Audacity 3.2 (Debian 12) as a new user meets it, with Lowmancer in ~/.lv2 and ~/.vst (Audacity
# hosts no VST3):
# 1. its plug-in scan (a process of its own) loads both and lists both as valid and enabled;
# 2. driven through its scripting pipe (mod-script-pipe), it applies the VST 2.4 to a 48 kHz file
#    and exports 32-bit float: the samples equal lowmancer-render's with the preset a new instance
#    starts with. (Audacity sets the track's rate only after processing has begun.)
# 3. with the VST 2.4 switched off in its plug-in manager, the same command reaches the LV2: the
#    defaults Audacity keeps for it name the 29 parameters (its dialog's controls), and its factory
#    preset and a user preset of that preset's values with Cutoff moved give lowmancer-render's
#    samples for them.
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
    # LV2_PATH puts the test's bundle before a copy installed system-wide (Audacity appends its own
    # folders to it; of two bundles with one URI, the first is used).
    HOME="$home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$home/run" LV2_PATH="$home/.lv2" JACK_NO_START_SERVER=1 xvfb-run -a -s "-screen 0 1280x1024x24" audacity >>"$home/audacity.log" 2>&1 &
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

# Audacity's command names a plug-in by its name, and every Lowmancer is "Lowmancer": the one
# wanted is switched on in Audacity's registry, as its plug-in manager does it, and every other
# (the other format, a copy installed system-wide) off.
only_enabled() {
    python3 - "$config/pluginregistry.cfg" "$1" <<'PY' || exit 1
import sys
registry, wanted = sys.argv[1:]
sections, found = open(registry).read().split('\n['), False
for n, section in enumerate(sections):
    lines = section.split('\n')
    if 'Symbol=Lowmancer' not in lines:
        continue
    on = any(line.startswith('Path=' + wanted) for line in lines)
    found |= on
    sections[n] = '\n'.join('Enabled=%d' % on if line.startswith('Enabled=') else line for line in lines)
if not found:
    sys.exit('FAIL: Audacity\'s registry has no Lowmancer at ' + wanted)
open(registry, 'w').write('\n['.join(sections))
PY
}

# 2. The scripting module is new after the first start; enabled, it opens its pipe.
sed -i 's/^mod-script-pipe=[0-9]*$/mod-script-pipe=1/' "$config/audacity.cfg"
grep -q '^mod-script-pipe=1' "$config/audacity.cfg" || { echo "FAIL: no scripting module in Audacity's settings" >&2; exit 1; }
# Drives the running Audacity: imports in.wav, applies the command given, exports 32-bit float
# and compares the export with the expected file, sample for sample.
cat >"$home/apply.py" <<'PY'
import struct, sys, array
to, fr, home, effect, expected_name, what = (open(sys.argv[1], 'w'), open(sys.argv[2]), *sys.argv[3:])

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
        sys.exit('FAIL: Audacity answered "%s" with: %s' % (text[:80], ' / '.join(lines)))

command('SetPreference: Name="FileFormats/ExportFormat_SF1_Type/WAV_10000" Value="6"')  # 32-bit float
command('Import2: Filename="%s/in.wav"' % home)
command('SelectAll:')
command(effect)
command('Export2: Filename="%s/audacity.wav" NumChannels=2' % home)
command('RemoveTracks:')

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
_, expected = audio(home + '/' + expected_name)
if rate != 48000 or len(got) != len(expected) or got != expected:
    worst = max((abs(a - b) for a, b in zip(got, expected)), default=0.0)
    sys.exit('FAIL: %s in Audacity renders otherwise than lowmancer-render (%d Hz, %d vs %d samples, largest difference %g)'
             % (what, rate, len(got), len(expected), worst))
print('ok: %s in Audacity renders a 48 kHz file as lowmancer-render does, sample for sample' % what)
PY
apply() {
    timeout 120 python3 "$home/apply.py" "$pipe_to" "$pipe_from" "$home" "$@" || status=1
}
# Audacity stopped so that its settings can be edited; the projects left by the runs so far would
# greet its next start with a recovery dialog.
stop_for_settings() {
    stop_audacity
    rm -f "$pipe_to" "$pipe_from"
    rm -rf "$home/audacity-temp" && mkdir "$home/audacity-temp"
    sed -i '/^\[ActiveProjects\]/,/^\[/{/^[0-9]*=/d}' "$config/audacity.cfg"
}
wait_for_pipe() {
    for _ in $(seq 1 60); do
        sleep 1
        [ -p "$pipe_to" ] && [ -p "$pipe_from" ] && return 0
    done
    echo "FAIL: Audacity's scripting pipe did not open" >&2
    cat "$home/audacity.log" >&2
    exit 1
}
only_enabled "$home/.vst/$(basename "$vst")"
start_audacity
wait_for_pipe

"$renderer" --write-demo-signal "$home/in.wav" --sample-rate 48000
HOME="$home" "$renderer" --preset Hollow_Ox "$home/in.wav" "$home/expected.wav"
apply 'Lowmancer:' expected.wav "the VST 2.4"

# 3. The LV2 alone. Audacity 3.2 hands the values written in a command only to its own effects;
# a plug-in's values reach it as presets: the plug-in's own factory presets, or the user presets
# Audacity keeps in pluginsettings.cfg (what its "Save Preset..." writes).
stop_for_settings
only_enabled "https://tessaline.audio/plugins/lowmancer"
preset=Decimator_Steps
start_audacity
wait_for_pipe
HOME="$home" "$renderer" --preset "$preset" "$home/in.wav" "$home/expected-factory.wav"
apply "Lowmancer: Use_Preset=\"Factory Preset:$preset\"" expected-factory.wav "the LV2 with its factory preset $preset"
# Audacity has now kept its defaults for the LV2 (written once it has the plug-in enabled), and
# takes a user preset written next to them.
stop_for_settings
python3 - "$lv2" "$preset" "$config/pluginsettings.cfg" <<'PY' || exit 1
import re, sys
bundle, preset, settings = sys.argv[1:]
# Each input control port by Audacity's name for it: the port's name with spaces and slashes as
# underscores (its CommandParameters::NormalizeName).
ports = {}
for block in open(bundle + '/dsp.ttl').read().split('] , ['):
    if re.search(r'lv2:InputPort\s*,\s*lv2:ControlPort', block):
        symbol = re.search(r'lv2:symbol "([^"]+)"', block).group(1)
        name = re.search(r'lv2:name "([^"]+)"', block).group(1)
        default = re.search(r'lv2:default ([^ ;]+)', block).group(1)
        ports[symbol] = [re.sub(r'[ /\\:=]', '_', name.strip()), default]
text = open(settings).read()
# The defaults Audacity read from the plug-in: every parameter is one of its controls.
defaults = re.search(r'^\[(pluginsettings/[^\]\n]*)/private/FactoryDefaults\]\nParameters=(.*Dry___Wet=.*)$', text, re.M)
if not defaults:
    sys.exit('FAIL: Audacity keeps no defaults for the LV2 in pluginsettings.cfg')
listed = set(re.findall(r'(\w+)="', defaults.group(2)))
missing = [ports[s][0] for s in ports if s not in ('freeWheeling', 'enabled') and ports[s][0] not in listed]
parameters = len(ports) - 2
if missing or parameters != 29:
    sys.exit('FAIL: Audacity lists %d of the LV2\'s 29 parameters; missing: %s' % (parameters - len(missing), ', '.join(missing)))
print('ok: Audacity lists the LV2\'s 29 parameters (and the host\'s Free Wheeling and Enabled)')
presets = open(bundle + '/presets.ttl').read()
start = presets.index('rdfs:label "%s"' % preset)
body = presets[start:presets.find('pset:Preset', start)]
for symbol, value in re.findall(r'lv2:symbol "([^"]+)" ;\s*pset:value ([^\s\]]+)', body):
    ports[symbol][1] = value
ports['Cutoff'][1] = '2500'
with open(settings, 'a') as f:
    f.write('[%s/private/UserPresets/Decimator_2500]\nParameters=%s\n'
            % (defaults.group(1), ' '.join('%s="%s"' % (name, value) for name, value in ports.values())))
PY
start_audacity
wait_for_pipe
HOME="$home" "$renderer" --preset "$preset" --set Cutoff=2500 "$home/in.wav" "$home/expected-user.wav"
apply 'Lowmancer: Use_Preset="User Preset:Decimator_2500"' expected-user.wav \
    "the LV2 with a user preset of $preset's values and Cutoff 2500"
stop_audacity
exit "$status"
