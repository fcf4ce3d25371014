#!/usr/bin/env bash
# textfile_export.sh MONITOR EMU: one --oneshot cycle of the monitor against
# the emulator's built-in machine writes a metrics file that promtool accepts
# and that the node exporter's textfile collector serves as written: volume
# 286, optimal, in one series per state.
set -uo pipefail
monitor=$1 emu=$2
for tool in promtool prometheus-node-exporter curl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
exporter=""
cleanup() {
  [ -n "$exporter" ] && kill "$exporter" 2>/dev/null && wait "$exporter" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$tmp/state" "$tmp/textfile"

"$emu" --state "$tmp/emu.json" -- "$monitor" --oneshot --quiet --state-dir "$tmp/state" \
  --textfile "$tmp/textfile" || fail "the monitor's cycle ended with status $?"
prom=$tmp/textfile/quillarc.prom
[ -s "$prom" ] || fail "no $prom"
# The exporter reads every *.prom in the directory: a temporary file left
# behind would be served too, or half.
leftovers=$(cd "$tmp/textfile" && ls -A | grep -vx quillarc.prom)
[ -z "$leftovers" ] || fail "the textfile directory holds more than quillarc.prom: $leftovers"
promtool check metrics <"$prom" || fail "promtool check metrics: see above"

# A port nobody listens on now; taken by the exporter right after.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
  --collector.textfile --collector.textfile.directory="$tmp/textfile" >"$tmp/exporter.log" 2>&1 &
exporter=$!
scraped=""
for _ in $(seq 100); do
  scraped=$(curl -sf "http://127.0.0.1:$port/metrics") && break
  kill -0 "$exporter" 2>/dev/null || { cat "$tmp/exporter.log"; fail "the node exporter stopped"; }
  sleep 0.1
done
[ -n "$scraped" ] || { cat "$tmp/exporter.log"; fail "nothing scraped from the node exporter"; }

grep -qx 'node_textfile_scrape_error 0' <<<"$scraped" || fail "the textfile collector rejected the file: $(cat "$tmp/exporter.log")"
volume=$(grep '^quillarc_volume_state{' <<<"$scraped" | grep 'volume_id="286"')
[ "$(grep -c . <<<"$volume")" -eq 7 ] || fail "volume 286 is not one series per state: $volume"
[ "$(grep -c ' 1$' <<<"$volume")" -eq 1 ] || fail "volume 286 is not in exactly one state: $volume"
grep -q 'state="optimal"[^ ]* 1$' <<<"$volume" || fail "volume 286 is not served as optimal: $volume"
grep -q 'volume_name="Boot_Mirror"' <<<"$volume" || fail "volume 286 is not served with its name: $volume"
exit 0
