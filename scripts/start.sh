#!/usr/bin/env bash
# Installs, builds the workstation (not the tests) and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh rixo
exec "${BUILD_DIR:-build}/apps/rixo/rixo" "$@"
