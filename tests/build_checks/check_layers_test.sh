#!/usr/bin/env bash
# scripts/check-layers passes on the tree, and fails naming each planted
# include that crosses a layer (a tree of a few files is enough to plant in).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/check-layers" "$top"

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
mkdir -p "$planted/commands" "$planted/emu/model" "$planted/lib/api" "$planted/frontend"
printf '#include "lib/api/qvslib2.h"\n#include "platform/pal.h"\n' >"$planted/commands/fine.cpp"
printf '#include "lib/objects.h"\n' >"$planted/commands/inner.cpp"
printf '#include "emu/model/model.h"\n#include "lib/api/wire.h"\n' >"$planted/emu/model/copy.cpp"
printf '#include "commands/controller.h"\n' >"$planted/lib/api/up.h"
printf '#include "commands/controller.h"\n' >"$planted/frontend/fine.cpp"
if out=$("$top/scripts/check-layers" "$planted"); then
  echo "check-layers passed a tree with wrong includes" >&2
  exit 1
fi
expected='check-layers: commands/inner.cpp:1: includes "lib/objects.h"
check-layers: emu/model/copy.cpp:2: includes "lib/api/wire.h"
check-layers: lib/api/up.h:1: includes "commands/controller.h"
check-layers: 3 include(s) cross a layer the table does not allow'
if [ "$out" != "$expected" ]; then
  printf 'check-layers said:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
