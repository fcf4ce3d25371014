#!/usr/bin/env bash
# Completes command lines against the emulated default machine, through the
# launcher as a user would type them, and checks that no completion runs the
# program more than once.
set -uo pipefail
completions=$1 emu=$2 real=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program as completion sees it, counting its runs.
cat >"$tmp/quillarc" <<WRAP
#!/bin/sh
echo run >>"$tmp/runs"
exec "$real" "\$@"
WRAP
chmod +x "$tmp/quillarc"

. "$completions/quillarc-emu"
emu_line="$emu --state $tmp/state.json -- $tmp/quillarc"

failures=0
check_line() {  # completion-function line expected-replies
  local line=$2
  : >"$tmp/runs"
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
  "$1"
  local got="${COMPREPLY[*]}" runs
  runs=$(wc -l <"$tmp/runs")
  if [ "$got" != "$3" ] || [ "$runs" -gt 1 ]; then
    echo "FAIL: '$2': got '$got' with $runs runs, want '$3'"
    failures=$((failures + 1))
  fi
}
check() {  # line-after-the-program expected-replies
  check_line _quillarc_emu "$emu_line $1" "$2"
}

check "0 create raid1 max " "2:3 2:4 2:5 2:6 2:7 2:8 2:9 2:10 2:11 2:13"
check "0 create raid1 max 2:3 2:1" "10 11 13"
check "0 create raid0 max 2:3 2:4 2:1" "10 11 13"
check "" "list help --dry-run --json 0 1"
check "1 create raid0 max " "1:0 1:1 1:2 1:3"
check "0 hotspare " "delete 2:3 2:4 2:5 2:6 2:7 2:8 2:9 2:10 2:11 2:13"
check "0 hotspare delete " "2:2"
check "0 setoffline " "2:0 2:1"
check "0 activate " "285"
check "0 deletevolume " "285 286"
check "0 bootencl 2:1" "1 10 11 12 13"
check "0 LOC" "LOCATE"
check "0 locate 2:4 on " "wait"
check "0 create RAID" "RAID0 RAID1 RAID1E RAID10"
check "help del" "delete deletevolume"
check "0 status " ""
check "--dry-run 0 create raid1 max 2:3 2:1" "10 11 13"
check "--dry-run 0 hotspare delete " "2:2"
check "--json --dry-run 0 setoffline " "2:0 2:1"
check "-j 0 deletevolume " "285 286"

# The monitor beside the program: its controllers are those LIST shows, its
# options' values are files and directories or nothing to complete.
mkdir "$tmp/dir" && : >"$tmp/dir-file"
monitor_line="$emu --state $tmp/state.json -- $tmp/quillarc-monitor"
check_monitor() {  # line-after-the-monitor expected-replies
  check_line _quillarc_emu "$monitor_line $1" "$2"
}
check_monitor "" "0 1"
check_monitor "--oneshot 0 " "1"
check_monitor "--delay 1 " "0 1"
check_monitor "--cycles 1 --sendmail $tmp/dir-" "$tmp/dir-file"
check_monitor "--rebuild-step " ""
check_monitor "--o" "--oneshot"
check_monitor "--check --textfile $tmp/dir --" "--delay --poll --cycles --state-dir --program --mail --sendmail --json-lines --rebuild-step --quiet --help --version"
check_monitor "--textfile $tmp/di" "$tmp/dir"
check_monitor "--json-lines $tmp/dir-" "$tmp/dir-file"
check_line _quillarc_monitor "quillarc-monitor --quiet --state-dir $tmp/di" "$tmp/dir"
check_line _quillarc_monitor "quillarc-monitor --mail " ""
exit $((failures > 0))
