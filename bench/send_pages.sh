#!/usr/bin/env bash
# A ten-page PDF to fax pages: what `rixo send` does before the hand-over
# (bench/send_pages: ghostscript's library in grey, black and white, PCX
# pages and page lists written and flushed) beside ghostscript's own fax
# TIFF device at the same resolution, timed in one hyperfine run.
#   bench/send_pages.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ours=$build/bench/send_pages
for tool in "$ours" gs hyperfine; do
  command -v "$tool" >/dev/null || { echo "send_pages: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=office.pdf "$here/office.ps"
hyperfine -N -w 3 -r "${RUNS:-20}" --export-json times.json --prepare "rm -rf $work/out" \
  -n gs-tiffg3 "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=gs.tif office.pdf" \
  -n ours "$ours office.pdf out" \
  -n ours-one-run "$ours office.pdf out 1" >/dev/null
python3 - "$work" <<'PY'
import json, os, sys
w = sys.argv[1]
t = {r["command"]: r for r in json.load(open(os.path.join(w, "times.json")))["results"]}
pcx = sum(os.path.getsize(os.path.join(w, "out", f)) for f in os.listdir(os.path.join(w, "out")))
print(f"{'tool':16} {'mean ms':>8} {'median ms':>9} {'min ms':>7}")
for name, r in t.items():
    print(f"{name:16} {r['mean']*1000:8.1f} {r['median']*1000:9.1f} {r['min']*1000:7.1f}")
for name in ("ours", "ours-one-run"):
    print(f"{name} / gs-tiffg3: {t[name]['mean'] / t['gs-tiffg3']['mean']:.2f}x")
print(f"pages: ours {pcx // 1024} KB of PCX, gs {os.path.getsize(os.path.join(w, 'gs.tif')) // 1024} KB of TIFF G3")
PY
