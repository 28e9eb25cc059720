#!/usr/bin/env bash
# The model and DSP layers on 64-bit ARM under qemu-user: their unit tests (the reference chain,
# and the sweeps over every float on one run of 64 floats in every 32: the emulator is about fifty
# times slower) and the chain's output digests, which must equal this machine's bit for bit.
# usage: arm64-test.sh ARM64_BUILD_DIR NATIVE_DIGEST_PROGRAM
set -euo pipefail
arm=$1 digest=$2

LOWMANCER_SWEEP_SAMPLE=32 qemu-aarch64 "$arm/lowmancer_core_tests"

native=$("$digest")
emulated=$(qemu-aarch64 "$arm/lowmancer_chain_digest")
if [ "$native" != "$emulated" ]; then
    echo "FAIL: the ARM64 chain's output differs from this machine's"
    diff <(echo "$native") <(echo "$emulated") || true
    exit 1
fi
echo "ARM64 and $(uname -m) give the same samples:"
echo "$emulated"
