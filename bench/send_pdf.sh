#!/usr/bin/env bash
# `rixo send` of a PDF of 10, 50 and 200 pages to a running workstation,
# whole command from start to exit (pages made, written, flushed, handed
# over), beside ghostscript's own fax device on the same file at the same
# resolution; then both again on one core (taskset -c 0), and the peak
# memory of each (GNU time). The document is bench/office.ps made into a
# PDF of that many pages.
#   bench/send_pdf.sh [BUILD-DIR]      (RUNS=10 by default)
# BEFORE=BUILD-DIR adds an older build's rixo send, to a workstation of that
# build beside ours (a drive and a socket of its own, the same settings).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rixo=$build/apps/rixo/rixo
before=${BEFORE:+$(cd "$BEFORE" && pwd)/apps/rixo/rixo}
for tool in "$rixo" ${before:+"$before"} gs hyperfine taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "send_pdf: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
keys=$work/keys
cleanup() {
  [ -n "${ws:-}" ] && kill "$ws" 2>/dev/null || true
  [ -n "${wsBefore:-}" ] && kill "$wsBefore" 2>/dev/null || true
  exec 3>&- 4>&- 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/C/CAS" "$work/C/RIXO/FAX" "$work/run" "$work/B/RIXO/FAX" "$work/run-before"
chmod 700 "$work/run" "$work/run-before"
# Calls to a station that does not answer, tried once: the line rings while
# the faxes are handed over, as a workstation's line is busy with the first
# fax while the next ones come. Before each run the queue is emptied (every
# event cancelled) and the pages removed, so that each run meets the same
# workstation.
printf 'station = 0201 no-answer\ntries = 1\nqueue-limit = 20\nsend-pages = 1000\n' > "$work/C/CAS/CAS.INI"
cp -r "$work/C/CAS" "$work/B/CAS"
cat > "$work/idle.sh" <<IDLE
for drive in C B; do
  export XDG_RUNTIME_DIR=$work/run\$([ \$drive = B ] && echo -before)
  for event in \$("$rixo" queue --drive C="$work/\$drive" | sed -n '/^Waiting/,/^Finished/p' | awk '\$1 ~ /^[0-9]+\$/ {print \$1}'); do
    "$rixo" cancel --drive C="$work/\$drive" "\$event" >/dev/null 2>&1
  done
  rm -f "$work"/\$drive/RIXO/FAX/S*
done
IDLE
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
mkfifo "$keys"
"$rixo" --drive C="$work/C" <"$keys" >/dev/null 2>&1 &
ws=$!
exec 3>"$keys"
if [ -n "$before" ]; then
  mkfifo "$work/keys-before"
  XDG_RUNTIME_DIR=$work/run-before "$before" --drive C="$work/B" <"$work/keys-before" >/dev/null 2>&1 &
  wsBefore=$!
  exec 4>"$work/keys-before"
fi
for _ in $(seq 100); do ls "$work/run"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 100); do [ -z "$before" ] || ls "$work/run-before"/*.sock >/dev/null 2>&1 && break; sleep 0.1; done
cd "$work"
for pages in 10 50 200; do
  sed "s/^1 1 10 {/1 1 $pages {/" "$here/office.ps" > office$pages.ps
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=office$pages.pdf office$pages.ps
done
send() {
  if [ -n "${2:-}" ]; then echo "env XDG_RUNTIME_DIR=$work/run-before $2 send --drive C=$work/B 0201 $work/office$1.pdf"
  else echo "$rixo send --drive C=$work/C 0201 $work/office$1.pdf"; fi
}
tiffg3() { echo "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=$work/gs.tif $work/office$1.pdf"; }
for pin in "" "taskset -c 0"; do
  for pages in 10 50 200; do
    earlier=()
    [ -n "$before" ] && earlier=(-n "before, $pages pages${pin:+, one core}" "$pin $(send $pages "$before")")
    hyperfine -N -w 2 -r "${RUNS:-10}" --export-json "t$pages${pin:+-one}.json" --prepare "sh $work/idle.sh" \
      -n "rixo send, $pages pages${pin:+, one core}" "$pin $(send $pages)" \
      -n "gs tiffg3, $pages pages${pin:+, one core}" "$pin $(tiffg3 $pages)" "${earlier[@]}" >/dev/null
  done
done
python3 - "$work" <<'PY'
import glob, json, os, sys
w = sys.argv[1]
print(f"{'command':34} {'mean ms':>8} {'median ms':>9} {'user ms':>8} {'sys ms':>7}")
for f in sorted(glob.glob(os.path.join(w, "t*.json")), key=lambda p: (p.endswith("-one.json"), int(os.path.basename(p)[1:].split("-")[0].split(".")[0]))):
    r = json.load(open(f))["results"]
    for x in r:
        print(f"{x['command']:34} {x['mean']*1000:8.1f} {x['median']*1000:9.1f} {x['user']*1000:8.1f} {x['system']*1000:7.1f}")
    print(f"  gs / rixo send: {r[1]['mean'] / r[0]['mean']:.2f}x" + (f", gs / before: {r[1]['mean'] / r[2]['mean']:.2f}x" if len(r) > 2 else ""))
PY
for pages in 10 50 200; do
  sh "$work/idle.sh"
  /usr/bin/time -o ours.mem -f %M $(send $pages) >/dev/null 2>&1
  /usr/bin/time -o peer.mem -f %M $(tiffg3 $pages) >/dev/null 2>&1
  then=""
  if [ -n "$before" ]; then
    sh "$work/idle.sh"
    /usr/bin/time -o before.mem -f %M $(send $pages "$before") >/dev/null 2>&1
    then=", before $(( $(cat before.mem) / 1024 )) MB"
  fi
  echo "peak memory, $pages pages: rixo send $(( $(cat ours.mem) / 1024 )) MB, gs tiffg3 $(( $(cat peer.mem) / 1024 )) MB$then"
done
