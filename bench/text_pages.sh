#!/usr/bin/env bash
# Text to fine TIFF-F fax pages: ours beside efix + tiffcp and beside
# enscript + ghostscript, timed in one hyperfine run, with the sizes of the
# pages each makes and the ratios. Like is set beside like: our T.4
# two-dimensional pages beside ghostscript's tiffg32d, our T.6 pages beside
# its tiffg4. Then the peak memory of ours and of efix for texts of 10, 100
# and 1000 pages (GNU time's maximum resident set).
#   bench/text_pages.sh [BUILD-DIR] [LINES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
lines=${2:-600}
ours=$build/bench/text_to_fax
for tool in "$ours" efix tiffcp enscript gs hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "text_pages: $tool is missing (bench/setup.sh installs the peers)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/make_text.py" "$lines" > in.txt
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
gs_run() {  # $1 the ghostscript device
  echo "enscript -q -B -L 60 -f Courier10 -o - in.txt | gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=$1 -r204x196 -sPAPERSIZE=a4 -sOutputFile=gs-$1.tif -"
}
hyperfine -N -w 3 -r "${RUNS:-30}" --export-json times.json \
  -n ours "$ours in.txt ours.tif 60" \
  -n ours-font-set "$ours in.txt ours-font.tif 60 $font" \
  -n ours-t6 "$ours --t6 in.txt ours-t6.tif 60" \
  -n efix+tiffcp "sh -c 'rm -f e*.tif; efix -i text -o tiffg3 -l 60 -n e%03d.tif in.txt 2>/dev/null && tiffcp e*.tif efix.tif'" \
  -n enscript+gs-tiffg3 "sh -c '$(gs_run tiffg3)'" \
  -n enscript+gs-tiffg32d "sh -c '$(gs_run tiffg32d)'" \
  -n enscript+gs-tiffg4 "sh -c '$(gs_run tiffg4)'" >/dev/null
python3 - "$work" <<'PY'
import json, os, sys
w = sys.argv[1]
t = {r["command"]: r for r in json.load(open(os.path.join(w, "times.json")))["results"]}
files = {"ours": "ours.tif", "ours-font-set": "ours-font.tif", "ours-t6": "ours-t6.tif", "efix+tiffcp": "efix.tif",
         "enscript+gs-tiffg3": "gs-tiffg3.tif", "enscript+gs-tiffg32d": "gs-tiffg32d.tif",
         "enscript+gs-tiffg4": "gs-tiffg4.tif"}
size = {name: os.path.getsize(os.path.join(w, f)) for name, f in files.items()}
print(f"{'tool':22} {'mean ms':>8} {'min ms':>7} {'pages KB':>9}")
for name, r in t.items():
    print(f"{name:22} {r['mean']*1000:8.1f} {r['min']*1000:7.1f} {size[name] / 1024:9.0f}")
def ratio(a, b): return t[b]["mean"] / t[a]["mean"]
print(f"efix+tiffcp / ours:          {ratio('ours', 'efix+tiffcp'):.1f}x  (font set: {ratio('ours-font-set', 'efix+tiffcp'):.1f}x)")
print(f"enscript+gs-tiffg3 / ours:   {ratio('ours', 'enscript+gs-tiffg3'):.1f}x")
print(f"ours size / enscript+gs-tiffg3 (2-D beside 1-D): {size['ours'] / size['enscript+gs-tiffg3']:.2f}")
print(f"ours size / enscript+gs-tiffg32d (2-D beside 2-D): {size['ours'] / size['enscript+gs-tiffg32d']:.2f}")
print(f"ours-t6 size / enscript+gs-tiffg4 (T.6 beside T.6): {size['ours-t6'] / size['enscript+gs-tiffg4']:.2f}")
PY
echo
echo "peak memory (KB) by page count"
printf '%-6s %10s %10s\n' pages ours efix
for pages in 10 100 1000; do
  python3 "$here/make_text.py" $((pages * 60)) > long.txt
  peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
  rm -rf efix-pages && mkdir efix-pages
  printf '%-6s %10s %10s\n' "$pages" "$(peak "$ours" long.txt long.tif 60)" \
    "$(peak efix -i text -o tiffg3 -l 60 -n efix-pages/e%04d.tif long.txt)"
done
