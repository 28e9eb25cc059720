#!/usr/bin/env bash
# The Debian package and the tarball, checked with Debian's own tools and used as a musician
# would: lintian, desktop-file-validate and appstreamcli on the package; its contents unpacked into
# a temporary root and loaded from there by the host harness in all three formats (and found by
# lv2ls); the tarball's install.sh and uninstall.sh in a temporary HOME.
#   package-test.sh <build folder> <host harness>
set -euo pipefail
build="$(cd "$1" && pwd)"
harness="$2"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/lowmancer-package-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mapfile -t made < <("$source_dir/scripts/package" "$build")
deb="${made[0]}" tarball="${made[1]}"
[ -f "$deb" ] && [ -f "$tarball" ] || fail "package: ${made[*]}"

# Debian's checks. Lintian's informational tags (hardening) are listed in the README.
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors"
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/audio.tessaline.lowmancer.desktop" || fail "desktop file"
appstreamcli validate --no-net "$root/usr/share/metainfo/audio.tessaline.lowmancer.metainfo.xml" || fail "AppStream"
[ "$(readlink "$root/usr/lib/vst/Lowmancer.so")" = ../lxvst/Lowmancer.so ] || fail "/usr/lib/vst/Lowmancer.so"
for f in usr/lib/vst3/Lowmancer.vst3 usr/lib/lv2/Lowmancer.lv2/manifest.ttl usr/lib/lxvst/Lowmancer.so \
         usr/lib/vst/Lowmancer.so \
         usr/bin/lowmancer usr/bin/lowmancer-render usr/share/man/man1/lowmancer-render.1.gz \
         usr/share/icons/hicolor/scalable/apps/audio.tessaline.lowmancer.svg \
         usr/share/lowmancer/presets/Hollow_Ox.lmp usr/share/doc/lowmancer/copyright; do
    [ -e "$root/$f" ] || fail "missing /$f"
done

# The unpacked plug-ins as hosts load them.
LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -qx "https://tessaline.audio/plugins/lowmancer" || fail "lv2ls"
LOWMANCER_VST3_PATH="$root/usr/lib/vst3/Lowmancer.vst3" \
LOWMANCER_VST2_PATH="$root/usr/lib/lxvst/Lowmancer.so" \
LOWMANCER_LV2_PATH="$root/usr/lib/lv2/Lowmancer.lv2" \
LOWMANCER_RENDER_PATH="$root/usr/bin/lowmancer-render" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$harness" \
    --gtest_filter='Host/EveryFormat.ReportsItsName*:Host/EveryFormat.SameSamplesAsTheOfflineRenderer/*' \
    || fail "the unpacked plug-ins in the host"

# The tarball into a HOME that already has things of its own, and out again.
home="$work/home"
mkdir -p "$home/.vst3/Other.vst3" "$home/.local/bin" "$home/.config/other"
printf 'another maker' > "$home/.vst3/Other.vst3/Other.so"
printf 'a tool' > "$home/.local/bin/tool"
# Compared apart from the presets and what the system's libraries write when the application runs:
# the desktop's caches (dconf's) and the sound system's runtime links (PulseAudio's ALSA plug-in,
# on every desktop with PulseAudio, PipeWire or JACK, makes ~/.config/pulse/<machine>-runtime).
listing() {
    (cd "$home" && find . \( -path ./.config/Tessa_Line -o -path ./.cache -o -path ./.config/pulse \) -prune \
        -o -print | sort)
}
listing > "$work/before.txt"
tar -C "$work" -xzf "$tarball"
unpacked="$work/$(basename "$tarball" .tar.gz)"
HOME="$home" "$unpacked/install.sh" >/dev/null
for f in .vst3/Lowmancer.vst3 .lv2/Lowmancer.lv2/manifest.ttl .vst/Lowmancer.so .local/bin/lowmancer \
         .local/bin/lowmancer-render; do
    [ -e "$home/$f" ] || fail "install.sh: ~/$f"
done

# A new user's first start sets up the factory bank; a preset deleted afterwards stays deleted.
presets="$home/.config/Tessa_Line/Presets/Lowmancer"
# The time limit inside xvfb-run, so that xvfb-run ends by itself and removes its own folder; the
# sound system's client files (PulseAudio's ALSA plug-in) go to the test's own runtime folder.
mkdir -m 700 -p "$work/run"
start() {
    HOME="$home" XDG_RUNTIME_DIR="$work/run" JACK_NO_START_SERVER=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24" timeout 4 "$home/.local/bin/lowmancer" >/dev/null 2>&1 || true
}
start
[ "$(ls "$presets"/*.lmp | wc -l)" -eq 13 ] || fail "the first start writes the 13 factory presets"
rm "$presets/Tape_Wobble.lmp"
start
[ ! -e "$presets/Tape_Wobble.lmp" ] || fail "a deleted preset came back"

HOME="$home" "$unpacked/uninstall.sh" >/dev/null
listing > "$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "uninstall.sh left the HOME changed"
[ "$(ls "$presets"/*.lmp | wc -l)" -eq 12 ] || fail "uninstall.sh touched the presets"
echo "package OK"
