#!/usr/bin/env bash
# The Standalone through a real JACK server (its dummy backend, a server of the test's own): a file
# played into Lowmancer's JACK inputs and recorded from its outputs equals lowmancer-render's
# output for the same sound, sample for sample.
#   standalone-jack.sh STANDALONE RENDERER JACK-LOOP
set -uo pipefail
app="$1" render="$2" loop="$3"
home="$(mktemp -d /tmp/lowmancer-jack-home-XXXXXX)"
server="lowmancer-test-$$"
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  [ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME="$home" JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1
unset XDG_CONFIG_HOME
export XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# The sound: a preset the Standalone starts on (the user's default) and the renderer reads. Nothing
# in it moves by itself (no LFO on a target, no sample-rate hold), so the silence the Standalone
# plays before the file starts leaves nothing behind.
presets="$home/.config/Tessa_Line/Presets/Lowmancer"
mkdir -p "$presets"
# Half a second of silence first: the renderer's parameter ramps from the defaults settle in it, as
# the Standalone's have long before the file reaches it.
"$render" --write-demo-signal "$home/signal.wav" --sample-rate 48000 >/dev/null || fail "no demo signal"
# A 32-bit float WAV's samples as raw frames, and raw frames as such a WAV (sox would pass them
# through integers and round them).
wav() { python3 - "$@" <<'PY'
import struct, sys
mode, source, target = sys.argv[1:4]
data = open(source, "rb").read()
if mode == "to-raw":
    at = 12
    while data[at:at + 4] != b"data":
        at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    samples = data[at + 8:at + 8 + size]
    if len(sys.argv) > 4:  # frames of silence first
        samples = bytes(8 * int(sys.argv[4])) + samples
    open(target, "wb").write(samples)
else:
    fmt = struct.pack("<HHIIHH", 3, 2, 48000, 48000 * 8, 8, 32)
    open(target, "wb").write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
                             b"fmt " + struct.pack("<I", len(fmt)) + fmt +
                             b"data" + struct.pack("<I", len(data)) + data)
PY
}
wav to-raw "$home/signal.wav" "$home/demo.f32" 24000 && wav to-wav "$home/demo.f32" "$home/demo.wav" \
  || fail "could not put silence before the demo signal"
settings=(--set Cutoff=1500 --set Resonance=55 --set Filter_Type=BANDPASS --set Drive=35 --set Bits=9
          --set Amplitude=-3 --set Dry_Wet_Mix=80)
cat >"$presets/User_Default.lmp" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Lowmancer>
  <PARAM id="Cutoff" value="1500.0"/>
  <PARAM id="Resonance" value="55.0"/>
  <PARAM id="Filter_Type" value="2.0"/>
  <PARAM id="Drive" value="35.0"/>
  <PARAM id="Bits" value="9.0"/>
  <PARAM id="Amplitude" value="-3.0"/>
  <PARAM id="Dry_Wet_Mix" value="80.0"/>
</Lowmancer>
XML
"$render" --preset "$presets/User_Default.lmp" "$home/demo.wav" "$home/expected.wav" >/dev/null \
  || fail "the renderer did not render"
"$render" "${settings[@]}" "$home/demo.wav" "$home/expected-set.wav" >/dev/null || fail "no render"
cmp -s "$home/expected.wav" "$home/expected-set.wav" || fail "the preset is not the settings it stands for"

# The Standalone's own settings (~/.config/Lowmancer.settings): JACK, the server's "system"
# device, 256-frame cycles, the input heard.
cat >"$home/.config/Lowmancer.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
jack_pid=$!
for i in $(seq 100); do jack_lsp -s "$server" >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp -s "$server" >/dev/null 2>&1 || fail "waited 10 s for the JACK server: $(cat "$home/jackd.log")"

xvfb-run -a -s "-screen 0 1280x1024x24" "$app" >"$home/app.log" 2>&1 &
app_pid=$!
"$loop" Lowmancer "$home/demo.f32" "$home/recorded.f32" 30 || fail "the JACK loop did not finish"
ports="$(jack_lsp -s "$server" | grep '^Lowmancer:' | tr '\n' ' ')"
[ "$ports" = "Lowmancer:in_1 Lowmancer:in_2 Lowmancer:out_1 Lowmancer:out_2 " ] \
  || fail "the Standalone's JACK ports are: $ports"
wav to-raw "$home/expected.wav" "$home/expected.f32" || fail "could not read the renderer's output"
cmp "$home/expected.f32" "$home/recorded.f32" >"$home/cmp.txt" 2>&1 \
  || fail "the recording differs from the renderer's: $(head -c 200 "$home/cmp.txt")"
echo "Standalone through JACK: $(($(stat -c %s "$home/recorded.f32") / 8)) frames equal the renderer's"
