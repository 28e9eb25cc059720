#!/usr/bin/env bash
# Audacity 3.2 (Debian 12), a new user's first start with Lowmancer in ~/.lv2 and ~/.vst: its
# plug-in scanner (a process of its own) loads both and lists both as valid and enabled. Audacity
# hosts no VST3. Usage: audacity-scan-test.sh LV2_BUNDLE VST2_MODULE
set -uo pipefail
lv2="$1"
vst="$2"
command -v audacity >/dev/null || { echo "FAIL: Audacity is not installed (scripts/bootstrap installs it)" >&2; exit 1; }
home="$(mktemp -d /tmp/lowmancer-audacity-home-XXXXXX)"
trap 'pkill -KILL -f "audacity --host" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/.lv2" "$home/.vst"
cp -R "$lv2" "$home/.lv2/"
cp "$vst" "$home/.vst/"
registry="$home/.config/audacity/pluginregistry.cfg"

# Audacity writes its registry once the scan is done; it is then stopped (it would run on).
HOME="$home" XDG_CONFIG_HOME= xvfb-run -a -s "-screen 0 1280x1024x24" audacity >"$home/audacity.log" 2>&1 &
runner=$!
for _ in $(seq 1 120); do
    sleep 1
    [ "$(grep -c 'Path=.*[Ll]owmancer' "$registry" 2>/dev/null)" -ge 2 ] && break
done
sleep 2
pkill -TERM -P "$runner" 2>/dev/null
pkill -TERM -f "$home" 2>/dev/null
kill "$runner" 2>/dev/null
wait "$runner" 2>/dev/null

status=0
check() {
    local family="$1" path="$2"
    local entry
    entry="$(grep -A12 -F "Path=$path" "$registry" 2>/dev/null | sed -n '1,/^\[/p')"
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
[ "$status" -ne 0 ] && [ -f "$registry" ] && grep -B2 -A12 -i lowmancer "$registry" >&2
exit "$status"
