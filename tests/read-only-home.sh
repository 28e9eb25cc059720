#!/usr/bin/env bash
# Runs the host suite's tests of a home that refuses every write, with such a home: a read-only
# mount of its own where the run is root's (root writes through any permission), a folder without
# write permission otherwise.
set -euo pipefail
harness=$1
home=$(mktemp -d /tmp/lowmancer-test-home-read-only-XXXXXX)
trap 'chmod -R u+w "$home"; rm -rf "$home" "$home.log"' EXIT
mkdir -p "$home/.config"
run=(xvfb-run -a -s "-screen 0 1280x1024x24" env HOME="$home" LOWMANCER_TEST_HOME="$home"
     "$harness" "--gtest_filter=Host/ReadOnlyHome.*")
log=$home.log
if [ "$(id -u)" -eq 0 ]; then
  unshare --mount -- sh -c 'mount --bind -o ro "$1" "$1" && shift && exec "$@"' sh "$home" "${run[@]}" \
    | tee "$log"
else
  chmod -R a-w "$home"
  "${run[@]}" | tee "$log"
fi
# Every format ran, none was skipped: a run that tested nothing is no pass.
grep -q '^\[  PASSED  \] 3 tests' "$log" && ! grep -q 'SKIPPED' "$log"
