#!/usr/bin/env bash
# scripts/check-layers passes on the tree, and fails naming each planted
# include that crosses a layer, and each pair of folders that include each
# other, the tests' own folders apart (a tree of a few files is enough to
# plant in).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/check-layers" "$top"

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
mkdir -p "$planted/commands" "$planted/emu/model" "$planted/emu/engine" "$planted/lib/api" "$planted/frontend" \
         "$planted/tests/a" "$planted/tests/b"
printf '#include "lib/api/qvslib2.h"\n#include "platform/pal.h"\n' >"$planted/commands/fine.cpp"
printf '#include "lib/objects.h"\n' >"$planted/commands/inner.cpp"
printf '#include "emu/model/model.h"\n#include "lib/api/wire.h"\n' >"$planted/emu/model/copy.cpp"
printf '#include "commands/controller.h"\n' >"$planted/lib/api/up.h"
printf '#include "commands/controller.h"\n' >"$planted/frontend/fine.cpp"
# Both directions are allowed by the table; only together are they wrong.
printf '#include "emu/model/model.h"\n' >"$planted/emu/engine/clock.h"
printf '#include "emu/engine/clock.h"\n' >"$planted/emu/model/back.cpp"
printf '#include "tests/b/y.h"\n' >"$planted/tests/a/x.h"
printf '#include "tests/a/x.h"\n' >"$planted/tests/b/y.h"
if out=$("$top/scripts/check-layers" "$planted"); then
  echo "check-layers passed a tree with wrong includes" >&2
  exit 1
fi
expected='check-layers: commands/inner.cpp:1: includes "lib/objects.h"
check-layers: emu/model/copy.cpp:2: includes "lib/api/wire.h"
check-layers: lib/api/up.h:1: includes "commands/controller.h"
check-layers: 3 include(s) cross a layer the table does not allow
check-layers: commands/ and lib/api/ include each other
check-layers:   commands/fine.cpp:1 includes "lib/api/qvslib2.h"
check-layers:   lib/api/up.h:1 includes "commands/controller.h"
check-layers: emu/engine/ and emu/model/ include each other
check-layers:   emu/engine/clock.h:1 includes "emu/model/model.h"
check-layers:   emu/model/back.cpp:1 includes "emu/engine/clock.h"
check-layers: 2 pair(s) of folders include each other'
if [ "$out" != "$expected" ]; then
  printf 'check-layers said:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
