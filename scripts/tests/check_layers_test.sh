#!/usr/bin/env bash
# scripts/check-layers on small trees of its own: an include that reaches up
# a layer is listed with its file and line and fails the check; includes down
# the layers, within a folder, of system headers, and any include of a test
# or a fuzz target pass.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/check-layers"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree="$tmp/tree"
mkdir -p "$tree"/{cpu,platform,machine,media,host,controls,frontend,app}/{tests,fuzz} "$tree/assets"
printf '#include <vector>\n#include "cpu/mc6809.h"\n#include "machine/memory.h"\n#include "local.h"\n' >"$tree/machine/to7.cpp"
printf '#include "machine/to7.h"\n#include "platform/clock.h"\n' >"$tree/media/k7.cpp"
printf '#include "frontend/thom.h"\n#include "app/screen.h"\n' >"$tree/machine/tests/keyboard_test.cpp"
printf '#include "frontend/hand_down.h"\n' >"$tree/controls/fuzz/kbd_fuzz.cpp"
printf '#include "assets/font_6x10.h"\n#include "controls/vkbd.h"\n' >"$tree/frontend/menu.cpp"
printf '#include "frontend/menu.h"\n' >"$tree/app/main.cpp"
"$script" "$tree" >"$tmp/out" || fail "a tree in order fails: $(cat "$tmp/out")"

# Up one layer, up several, and between the two folders of the first layer.
printf '#include "machine/to7.h"\n\n  #  include "media/k7.h"\n' >"$tree/machine/bios.cpp"
printf '#include "platform/clock.h"\n' >"$tree/cpu/step.cpp"
printf '#include "frontend/thom.h"\n' >"$tree/host/audio.h"
if "$script" "$tree" >"$tmp/out" 2>/dev/null; then fail "includes against the order pass"; fi
grep -qx 'machine/bios.cpp:3: machine includes media/k7.h' "$tmp/out" || fail "media from machine not listed: $(cat "$tmp/out")"
grep -qx 'cpu/step.cpp:1: cpu includes platform/clock.h' "$tmp/out" || fail "platform from cpu not listed"
grep -qx 'host/audio.h:1: host includes frontend/thom.h' "$tmp/out" || fail "a header's include not listed"
[ "$(wc -l <"$tmp/out")" -eq 3 ] || fail "more listed than the three: $(cat "$tmp/out")"
echo "check-layers: in order passes, each include against it is listed"
