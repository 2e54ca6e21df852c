#!/usr/bin/env bash
# Editor load per MB: ours (the editor's LoadFile through INT 21h onto the
# program heap, in process: editor_bench BM_Load) beside vim loading the
# very same files (hyperfine, `vim -u NONE -es +q`, its start on an empty
# file taken off), with the ratio.
#   bench/editor_load.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
for tool in "$build/bench/editor_bench" vim hyperfine; do
  command -v "$tool" >/dev/null || { echo "editor_load: $tool is missing (bench/setup.sh installs the peers)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
EDITOR_BENCH_DIR=$work "$build/bench/editor_bench" --benchmark_filter='BM_Load/bytes:(1000000|10000000)/' \
  --benchmark_format=json > "$work/ours.json"
: > "$work/EMPTY.TXT"
vim_run() { echo "vim -u NONE -i NONE -n -es -c q $work/$1"; }
hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "$work/vim.json" \
  -n empty "$(vim_run EMPTY.TXT)" -n S1000 "$(vim_run S1000.TXT)" -n S10000 "$(vim_run S10000.TXT)" \
  -n L1000 "$(vim_run L1000.TXT)" -n L10000 "$(vim_run L10000.TXT)" >/dev/null
python3 - "$work" <<'PY'
import json, os, sys
w = sys.argv[1]
ours = {}
for b in json.load(open(os.path.join(w, "ours.json")))["benchmarks"]:
    size = int(b["name"].split("bytes:")[1].split("/")[0])
    shape = "S" if b["name"].endswith("long:0") else "L"
    ours[f"{shape}{size // 1000}"] = b["real_time"] / (1e6 if b["time_unit"] == "ns" else 1e3 if b["time_unit"] == "us" else 1)
vim = {r["command"]: r["mean"] * 1000 for r in json.load(open(os.path.join(w, "vim.json")))["results"]}
print(f"{'file':28} {'ours ms/MB':>10} {'vim ms/MB':>10} {'vim/ours':>9}")
for name, label in (("S1000", "1 MB, short lines"), ("S10000", "10 MB, short lines"),
                    ("L1000", "1 MB, long lines"), ("L10000", "10 MB, long lines")):
    mb = os.path.getsize(os.path.join(w, name + ".TXT")) / 1e6
    o, v = ours[name] / mb, (vim[name] - vim["empty"]) / mb
    print(f"{label:28} {o:10.2f} {v:10.2f} {v / o:9.2f}")
PY
