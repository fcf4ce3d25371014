#!/usr/bin/env bash
# Installs the build tree under a scratch prefix and runs the installed
# launcher and program there: the launcher must find its shim where the
# installation put it, not beside itself.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/usr" >/dev/null

[ -x "$tmp/usr/sbin/quillarc" ] || { echo "quillarc is not in sbin"; exit 1; }
[ -x "$tmp/usr/sbin/quillarc-monitor" ] || { echo "quillarc-monitor is not in sbin"; exit 1; }
[ ! -e "$tmp/usr/bin/libquillarc-emu.so" ] || { echo "the shim was installed beside the launcher"; exit 1; }
for f in share/man/man8/quillarc.8 share/man/man1/quillarc-emu.1 share/doc/quillarc/README.md \
         share/bash-completion/completions/quillarc share/bash-completion/completions/quillarc-emu \
         share/man/man8/quillarc-monitor.8 share/bash-completion/completions/quillarc-monitor \
         share/doc/quillarc/monitoring.md share/doc/quillarc/examples/quillarc.rules.yml \
         share/doc/quillarc/examples/quillarc.rules.test.yml lib/systemd/system/quillarc-monitor.service \
         etc/default/quillarc-monitor; do
  [ -f "$tmp/usr/$f" ] || { echo "not installed: $f"; exit 1; }
done

# The UEFI application, where the build made it.
if [ -f "$build/quillarc.efi" ]; then
  cmp -s "$build/quillarc.efi" "$tmp/usr/lib/quillarc/quillarc.efi" || { echo "quillarc.efi is not in lib/quillarc"; exit 1; }
fi

out=$("$tmp/usr/bin/quillarc-emu" --state "$tmp/state.json" -- "$tmp/usr/sbin/quillarc" 0 display)
grep -q "^QUILLARC: Command DISPLAY Completed Successfully.$" <<<"$out" || { echo "$out"; exit 1; }
