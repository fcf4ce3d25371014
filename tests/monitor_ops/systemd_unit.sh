#!/usr/bin/env bash
# systemd_unit.sh UNIT MONITOR MANPAGE NODES: systemd-analyze verify finds
# nothing to say about the service (its ExecStart pointed at MONITOR, its
# Documentation= resolved to MANPAGE, or not checked when that is empty),
# and the service may open every control node the Linux transport opens
# (the "/dev/..." names in the source file NODES).
# It needs no running systemd: verify loads the unit on its own.
set -uo pipefail
unit=$1 monitor=$2 manpage=$3 nodes=$4
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The copy keeps the unit's name: verify checks it against the unit's type.
sed "s|^ExecStart=/usr/sbin/quillarc-monitor |ExecStart=$monitor |" "$unit" >"$tmp/quillarc-monitor.service"
if ! grep -q "^ExecStart=$monitor " "$tmp/quillarc-monitor.service"; then
  echo "FAIL: the unit does not start /usr/sbin/quillarc-monitor"
  failures=$((failures + 1))
fi
man=(--man=no)
if [ -n "$manpage" ]; then
  mkdir -p "$tmp/man/man8" && ln -s "$manpage" "$tmp/man/man8/${manpage##*/}"
  man=()
fi
# verify reports most mistakes (an unknown key, a value it cannot parse) as
# a message and still exits 0: any output is a failure.
out=$(MANPATH=$tmp/man SYSTEMD_LOG_LEVEL=notice systemd-analyze verify "${man[@]}" "$tmp/quillarc-monitor.service" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$out" ]; then
  echo "FAIL: systemd-analyze verify (status $status):"; echo "$out"
  failures=$((failures + 1))
fi

mapfile -t wanted < <(grep -o '"/dev/[^"]*"' "$nodes" | tr -d '"' | sort -u)
if [ ${#wanted[@]} -eq 0 ]; then
  echo "FAIL: no control node named in $nodes"
  failures=$((failures + 1))
fi
for node in "${wanted[@]}"; do
  if ! grep -qx "DeviceAllow=$node rw" "$unit"; then
    echo "FAIL: the unit does not allow $node for reading and writing"
    failures=$((failures + 1))
  fi
done
grep -qx "DevicePolicy=closed" "$unit" || { echo "FAIL: the unit's device policy is not closed"; failures=$((failures + 1)); }
exit $((failures > 0))
