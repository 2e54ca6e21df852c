#!/usr/bin/env bash
# Installs the tools the benchmarks run beside ours, on Debian: efix (package efax) and
# tiffcp, enscript and ghostscript (text to fax pages), vim and nano with
# tmux (the editor and its terminal traffic), hyperfine to time them.
set -euo pipefail
exec "$(dirname "$0")/../scripts/setup.sh" efax libtiff-tools enscript ghostscript vim nano tmux hyperfine python3
