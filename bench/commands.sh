#!/usr/bin/env bash
# The commands a script runs beside the workstation, timed as whole
# processes against a running workstation: the small `rixo` beside the full
# program (rixo-workstation) doing the same, and `true` for what starting
# any process costs. hyperfine, 30 runs each.
#   bench/commands.sh [BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
thin=$build/apps/rixo/rixo
full=$build/apps/rixo/rixo-workstation
for tool in "$thin" "$full" tmux hyperfine; do
  command -v "$tool" >/dev/null || { echo "commands: $tool is missing (bench/setup.sh installs the peers)" >&2; exit 1; }
done
work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/rixo/C/RIXO/FAX" "$XDG_DATA_HOME/rixo/C/CAS" && chmod 700 "$XDG_RUNTIME_DIR"
# A one-page document to hand over, to a number the exchange refuses at once.
python3 - "$XDG_DATA_HOME/rixo/C" <<'PY'
import sys
c = sys.argv[1]
record = bytearray(91); record[0], record[1] = 1, 5; record[2:7] = b"PAGE1"
open(c + "/RIXO/FAX/REPORT.FAX", "wb").write(record)
header = bytearray(128); header[0:4] = bytes([0x0A, 5, 1, 1]); header[8:10] = (7).to_bytes(2, "little")
header[12:16] = (204).to_bytes(2, "little") + (196).to_bytes(2, "little"); header[65] = 1
header[66:68] = (2).to_bytes(2, "little"); header[68:70] = (1).to_bytes(2, "little")
open(c + "/PAGE1.PCX", "wb").write(bytes(header) + bytes([0xC2, 0xFF]))
open(c + "/CAS/CAS.INI", "w").write("station = 5550000 bad-number\r\ntime-scale = 50\r\n")
PY
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "env XDG_DATA_HOME=$XDG_DATA_HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR TERM=xterm-256color $thin"
for _ in $(seq 50); do "$thin" queue >/dev/null 2>&1 && break; sleep 0.1; done
hyperfine -N -w 3 -r "${RUNS:-30}" --export-json "$work/times.json" \
  -n true "true" \
  -n "rixo --help" "$thin --help" -n "rixo-workstation --help" "$full --help" \
  -n "rixo queue" "$thin queue" -n "rixo-workstation queue" "$full queue" \
  -n "rixo cancel 9999" "$thin cancel 9999" -n "rixo-workstation cancel 9999" "$full cancel 9999" \
  -n "rixo inbox" "$thin inbox" -n "rixo-workstation inbox" "$full inbox" \
  -n "rixo handover" "$thin handover REPORT 5550000@Bench" \
  -n "rixo-workstation handover" "$full handover REPORT 5550000@Bench" -i >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print(f"{'command':28} {'median ms':>9} {'min ms':>7}")
for name, x in r.items():
    print(f"{name:28} {x['median'] * 1000:9.2f} {x['min'] * 1000:7.2f}")
PY
echo "shared libraries: rixo $(ldd "$thin" | wc -l), rixo-workstation $(ldd "$full" | wc -l)"
