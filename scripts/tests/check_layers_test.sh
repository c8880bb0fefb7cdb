#!/usr/bin/env bash
# scripts/check-layers on small trees of its own: an include or a library
# link that reaches up a layer is listed with its file and line and fails the
# check; includes and links down the layers, within a folder, of system
# headers, and any of a test or a fuzz target pass.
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
printf 'add_library(to7_machine STATIC to7.cpp)\ntarget_link_libraries(to7_machine PUBLIC to7_cpu\n  ZLIB::ZLIB)\n' \
    >"$tree/machine/CMakeLists.txt"
printf 'add_library(to7_cpu STATIC step.cpp)\n' >"$tree/cpu/CMakeLists.txt"
printf 'add_library(to7_media STATIC k7.cpp)\ntarget_link_libraries(to7_media PUBLIC to7_machine)\n' >"$tree/media/CMakeLists.txt"
printf 'add_executable(media_tests k7_test.cpp)\ntarget_link_libraries(media_tests PRIVATE to7_media to7_app)\n' \
    >"$tree/media/tests/CMakeLists.txt"
printf 'add_library(to7_app STATIC screen.cpp)\nadd_executable(to7 main.cpp)\ntarget_link_libraries(to7 PRIVATE to7_app to7_media)\n' \
    >"$tree/app/CMakeLists.txt"
"$script" "$tree" >"$tmp/out" || fail "a tree in order fails: $(cat "$tmp/out")"

# Up one layer, up several, and between the two folders of the first layer.
printf '#include "machine/to7.h"\n\n  #  include "media/k7.h"\n' >"$tree/machine/bios.cpp"
printf '#include "platform/clock.h"\n' >"$tree/cpu/step.cpp"
printf '#include "frontend/thom.h"\n' >"$tree/host/audio.h"
# A library of a layer linking one above it, its call over two lines.
printf 'add_library(to7_machine STATIC to7.cpp)\ntarget_link_libraries(to7_machine PUBLIC to7_cpu\n  to7_media ZLIB::ZLIB)\n' \
    >"$tree/machine/CMakeLists.txt"
if "$script" "$tree" >"$tmp/out" 2>/dev/null; then fail "includes against the order pass"; fi
grep -qx 'machine/bios.cpp:3: machine includes media/k7.h' "$tmp/out" || fail "media from machine not listed: $(cat "$tmp/out")"
grep -qx 'cpu/step.cpp:1: cpu includes platform/clock.h' "$tmp/out" || fail "platform from cpu not listed"
grep -qx 'host/audio.h:1: host includes frontend/thom.h' "$tmp/out" || fail "a header's include not listed"
grep -qx "machine/CMakeLists.txt:2: machine's to7_machine links to7_media" "$tmp/out" || fail "the link not listed: $(cat "$tmp/out")"
[ "$(wc -l <"$tmp/out")" -eq 4 ] || fail "more listed than the four: $(cat "$tmp/out")"
echo "check-layers: in order passes, each include and link against it is listed"
