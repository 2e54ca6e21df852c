#!/usr/bin/env bash
# Installs, builds and starts the workstation in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/apps/rixo/rixo" "$@"
