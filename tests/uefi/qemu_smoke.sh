#!/usr/bin/env bash
# Boots quillarc.efi in the firmware's UEFI shell under QEMU (no controller
# in that machine) and compares what the shell's console shows, and what is
# on the boot disk afterwards, with the expected text.
#   qemu_smoke.sh QUILLARC_EFI EXPECTED_DIR
# Fails, and says why, when QEMU, the firmware or the FAT tools are missing.
set -euo pipefail
efi=$1
expected=$2
code=/usr/share/OVMF/OVMF_CODE_4M.fd
vars=/usr/share/OVMF/OVMF_VARS_4M.fd

missing=()
for tool in qemu-system-x86_64 mkfs.fat mcopy mtype mdir; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for file in "$code" "$vars" "$efi"; do
  [ -r "$file" ] || missing+=("$file")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "qemu_smoke: missing ${missing[*]} (scripts/setup installs qemu-system-x86, ovmf, mtools, dosfstools)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfs.fat -C -n QUILLARC "$work/disk.img" 8192 >/dev/null
cp "$vars" "$work/vars.fd"
cp "$efi" "$work/quillarc.efi"
# Markers around the program's runs: the firmware's own messages before and
# after are not ours to check.
printf '%s\r\n' 'echo -off' 'fs0:' 'echo @@begin' \
  'quillarc.efi help create' 'quillarc.efi list' 'quillarc.efi 0 display out.txt' 'quillarc.efi 0 frobnicate' \
  'echo @@end' 'reset -s' > "$work/startup.nsh"
mcopy -i "$work/disk.img" "$work/quillarc.efi" "$work/startup.nsh" ::

# A key pressed during the shell's countdown starts startup.nsh at once. No
# network card: the firmware would try to boot from it first.
status=0
{ sleep 4; printf ' '; } | timeout 100 qemu-system-x86_64 -machine q35 -m 256 -nodefaults -no-user-config \
  -drive if=pflash,format=raw,unit=0,readonly=on,file="$code" \
  -drive if=pflash,format=raw,unit=1,file="$work/vars.fd" \
  -drive if=virtio,format=raw,file="$work/disk.img" \
  -nic none -display none -monitor none -serial stdio > "$work/serial.raw" 2> "$work/qemu.err" || status=$?
if [ $status -ne 0 ]; then
  echo "qemu_smoke: QEMU ended with status $status (124: no power-off within 100 s)" >&2
  cat "$work/qemu.err" >&2
  tail -c 2000 "$work/serial.raw" >&2
  exit 1
fi

# The serial console carries terminal escapes and carriage returns.
sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/serial.raw" | tr -d '\r' > "$work/serial.txt"
sed -n '/^@@begin$/,/^@@end$/p' "$work/serial.txt" | sed '1d;$d' > "$work/console.txt"
# QEMU_SMOKE_SEEN=DIR keeps what was seen, to review and take as expected.
if [ -n "${QEMU_SMOKE_SEEN:-}" ]; then cp "$work/console.txt" "$QEMU_SMOKE_SEEN/"; fi
result=0
if ! diff -u "$expected/console.txt" "$work/console.txt"; then
  echo "qemu_smoke: console text differs (- expected, + seen)" >&2
  result=1
fi
# The disk holds what it held: DISPLAY without a controller writes no file.
mdir -b -i "$work/disk.img" :: | sed 's|^::/||' | sort > "$work/files.txt"
if ! diff -u "$expected/files.txt" "$work/files.txt"; then
  echo "qemu_smoke: files on the disk differ" >&2
  result=1
fi
exit $result
