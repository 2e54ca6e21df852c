#!/usr/bin/env bash
# Installs, builds with warnings as errors and runs every test.
#   scripts/test.sh            the plain suite in build/ (or $BUILD_DIR)
#   scripts/test.sh --checked  first the whole suite under AddressSanitizer and
#                              UndefinedBehaviorSanitizer with a short run of
#                              every fuzz target (build-asan/), and the engine
#                              tests under ThreadSanitizer (build-tsan/); then
#                              the plain suite. CI=true means --checked.
set -euo pipefail
cd "$(dirname "$0")/.."
checked=false
[ "${CI:-}" = true ] && checked=true
for arg in "$@"; do
  case "$arg" in
    --checked) checked=true ;;
    *) echo "usage: scripts/test.sh [--checked]" >&2; exit 2 ;;
  esac
done
# The tests' peers: a cupsd of their own for printing to fax; efax and
# HylaFAX, the independent fax programs the modem line is tested against
# (the tests run HylaFAX's faxgetty and faxq on spools of their own).
scripts/setup.sh cups-daemon cups-client efax hylafax-server
jobs=$(nproc)
failed=0

# A checked build with clang: folder and cmake options.
checked_build() {
  local dir=$1; shift
  command -v ccache >/dev/null && set -- -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFAX_WERROR=ON -DFAX_BUILD_BENCH=OFF "$@" >/dev/null
}

if $checked; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  echo "== AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets (build-asan/)"
  checked_build build-asan -DFAX_SANITIZE=address,undefined -DFAX_FUZZ=ON
  if cmake --build build-asan --parallel "$jobs"; then
    (cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 300) || failed=1
  else
    failed=1
  fi
  echo "== ThreadSanitizer, the engine's tests (build-tsan/)"
  checked_build build-tsan -DFAX_SANITIZE=thread
  # Only the engine's test programs are built there; ctest lists the others (and the
  # fuzz targets' seed replays) as not built.
  if cmake --build build-tsan --parallel "$jobs" --target engine_tests; then
    (cd build-tsan && ctest --output-on-failure --parallel "$jobs" --timeout 300 -E '_NOT_BUILT$|^fuzz_seeds[.]') || failed=1
  else
    failed=1
  fi
  echo "== The plain suite (${BUILD_DIR:-build}/)"
fi

FAX_WERROR=ON scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$jobs" --timeout 300) || failed=1
exit "$failed"
