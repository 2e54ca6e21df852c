#!/usr/bin/env bash
# Installs the tools the benchmarks run beside ours, on Debian: efix (package efax) and
# tiffcp, enscript and ghostscript (text to fax pages), vim and nano with
# tmux (the editor and its terminal traffic), hyperfine to time them.
set -euo pipefail
packages=(efax libtiff-tools enscript ghostscript vim nano tmux hyperfine python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
