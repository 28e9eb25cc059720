#!/usr/bin/env bash
# A short, bounded fuzzing run: fuzzer binary, seed folder, seconds.
# For a long run: run-fuzzer.sh <binary> <seeds> 3600
set -euo pipefail
fuzzer="$1" seeds="$2" seconds="${3:-15}"
work="$(mktemp -d /tmp/lowmancer-fuzz-XXXXXX)"
trap 'rm -rf "$work"' EXIT
corpus="$work/corpus"
mkdir "$corpus"
# The fuzzer's processor keeps its presets in a home of its own, removed with the rest.
export LOWMANCER_FUZZ_HOME="$work/home"
# Inputs that crash or hang (30 s: far beyond any real input, and safe on a busy machine) are
# kept beside the fuzzer binary for reproduction.
artifacts="$(dirname "$fuzzer")/artifacts/"
mkdir -p "$artifacts"
cp -R "$seeds"/. "$corpus"/
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
    "$fuzzer" "$corpus" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts" 2>&1 | tail -n 25
