#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR): the targets named, or
# everything. FAX_WERROR=ON makes compiler warnings errors (the test command).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAX_WERROR="${FAX_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
