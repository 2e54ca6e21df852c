#!/usr/bin/env bash
# Installs what the workstation needs to build and run on Debian.
# Packages named as arguments are installed too (scripts/test.sh names the
# tests' peers that way, bench/setup.sh the benchmarks').
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev libtiff-dev libspandsp-dev libsane-dev
          libfreetype-dev libfontconfig-dev fonts-dejavu-core tmux
          clang-14 libclang-rt-14-dev libfuzzer-14-dev
          libpoppler-cpp-dev libgs-dev ghostscript libpng-dev libjpeg-dev imagemagick libcups2-dev
          libqpdf-dev qpdf fonts-droid-fallback libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev poppler-utils libchafa-dev libglib2.0-dev libgmime-3.0-dev python3)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
  # Installed here only for the tests, HylaFAX's own servers (hfaxd listens
  # on the network) do not stay running.
  if [[ " ${missing[*]} " == *" hylafax-server "* ]]; then
    if [ -d /run/systemd/system ]; then
      $sudo_cmd systemctl disable --now hylafax.service faxq.service hfaxd.service || true
    else
      $sudo_cmd service hylafax stop || true
      $sudo_cmd update-rc.d hylafax disable || true
    fi
  fi
fi
