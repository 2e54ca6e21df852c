#!/usr/bin/env bash
# PDFs of 10, 50 and 200 pages to fax pages: what `rixo send` does before
# the hand-over (bench/send_pages: MuPDF in this process, a page per thread,
# black and white, PCX pages and page lists written and flushed as they
# come) beside ghostscript's own fax TIFF device at the same resolution,
# timed in one hyperfine run each, free and on one core (taskset -c 0),
# with the peak memory of each (GNU time).
#   bench/send_pages.sh [BUILD-DIR]      (RUNS=10 by default)
# BEFORE=PROGRAM adds another send_pages (an older build's) to each run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
ours=$build/bench/send_pages
before=${BEFORE:-}
for tool in "$ours" ${before:+"$before"} gs hyperfine taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "send_pages: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for pages in 10 50 200; do
  sed "s/^1 1 10 {/1 1 $pages {/" "$here/office.ps" > office$pages.ps
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=office$pages.pdf office$pages.ps
done
for pin in "" "taskset -c 0"; do
  for pages in 10 50 200; do
    earlier=()
    [ -n "$before" ] && earlier=(-n "before, $pages pages${pin:+, one core}" "$pin $before $work/office$pages.pdf $work/out")
    hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "t$pages${pin:+-one}.json" --prepare "rm -rf $work/out" \
      -n "ours, $pages pages${pin:+, one core}" "$pin $ours $work/office$pages.pdf $work/out" \
      -n "gs tiffg3, $pages pages${pin:+, one core}" \
      "$pin gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=$work/gs.tif $work/office$pages.pdf" \
      "${earlier[@]}" >/dev/null
  done
done
# PostScript: ghostscript makes it a PDF first; its reading of the program
# alone (the nullpage device) is timed beside.
for pages in 10 50; do
  hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "ps$pages.json" --prepare "rm -rf $work/out" \
    -n "ours, PostScript, $pages pages" "$ours $work/office$pages.ps $work/out" \
    -n "gs tiffg3, PostScript, $pages pages" \
    "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=$work/gs.tif $work/office$pages.ps" \
    -n "gs reading it alone, $pages pages" "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage $work/office$pages.ps" >/dev/null
done
python3 - "$work" <<'PY'
import glob, json, os, sys
w = sys.argv[1]
print(f"{'command':30} {'mean ms':>8} {'median ms':>9} {'user ms':>8} {'sys ms':>7}")
key = lambda p: (p.endswith("-one.json"), int(os.path.basename(p)[1:].split("-")[0].split(".")[0]))
for f in sorted(glob.glob(os.path.join(w, "t[0-9]*.json")), key=key):
    r = json.load(open(f))["results"]
    for x in r:
        print(f"{x['command']:30} {x['mean']*1000:8.1f} {x['median']*1000:9.1f} {x['user']*1000:8.1f} {x['system']*1000:7.1f}")
    cpu = lambda x: x['user'] + x['system']
    print(f"  gs / ours: wall {r[1]['mean'] / r[0]['mean']:.2f}x, processor {cpu(r[1]) / cpu(r[0]):.2f}x")
    if len(r) > 2:
        print(f"  gs / before: wall {r[1]['mean'] / r[2]['mean']:.2f}x, processor {cpu(r[1]) / cpu(r[2]):.2f}x")
for f in sorted(glob.glob(os.path.join(w, "ps*.json")), key=lambda p: int(os.path.basename(p)[2:].split(".")[0])):
    r = json.load(open(f))["results"]
    for x in r:
        print(f"{x['command']:30} {x['mean']*1000:8.1f} {x['median']*1000:9.1f} {x['user']*1000:8.1f} {x['system']*1000:7.1f}")
    print(f"  gs / ours: wall {r[1]['mean'] / r[0]['mean']:.2f}x")
PY
for pages in 10 50 200; do
  rm -rf out
  /usr/bin/time -o ours.mem -f %M "$ours" office$pages.pdf out >/dev/null 2>&1
  /usr/bin/time -o peer.mem -f %M gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=gs.tif office$pages.pdf
  then=""
  if [ -n "$before" ]; then
    rm -rf out
    /usr/bin/time -o before.mem -f %M "$before" office$pages.pdf out >/dev/null 2>&1
    then=", before $(( $(cat before.mem) / 1024 )) MB"
  fi
  echo "peak memory, $pages pages: ours $(( $(cat ours.mem) / 1024 )) MB, gs tiffg3 $(( $(cat peer.mem) / 1024 )) MB$then"
done
