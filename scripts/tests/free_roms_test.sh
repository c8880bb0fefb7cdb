#!/usr/bin/env bash
# scripts/free-roms with the ROMs the build made: they go where nothing is,
# replace ours from an older build, and never a file of the user's, not
# even a controller ROM that starts with "DK" as ours does, nor a link.
#   free_roms_test.sh FREE_DIR UNMARKED_ROM
# UNMARKED_ROM: our controller ROM as the builds before its mark made it.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/free-roms"
free=$1
unmarked=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Nothing there: ours.
mkdir "$tmp/empty"
"$script" "$free" "$tmp/empty"
for rom in to770.rom cd90-640.rom; do
    cmp -s "$free/$rom" "$tmp/empty/$rom" || fail "$rom was not put into an empty folder"
done

# Ours from an older build (a byte changed away from the mark): renewed.
mkdir "$tmp/older"
for rom in to770.rom cd90-640.rom; do
    { printf 'X'; tail -c +2 "$free/$rom"; } >"$tmp/older/$rom"
done
"$script" "$free" "$tmp/older"
for rom in to770.rom cd90-640.rom; do
    cmp -s "$free/$rom" "$tmp/older/$rom" || fail "our older $rom was not renewed"
done

# Ours as builds made it before it held its mark: renewed too.
mkdir "$tmp/unmarked"
cp "$unmarked" "$tmp/unmarked/cd90-640.rom"
"$script" "$free" "$tmp/unmarked"
cmp -s "$free/cd90-640.rom" "$tmp/unmarked/cd90-640.rom" || fail "our unmarked controller ROM was not renewed"

# The user's own: a controller ROM starting with "DK", a system ROM, each
# kept byte for byte; a link to a ROM elsewhere kept as a link.
mkdir "$tmp/user" "$tmp/elsewhere"
{ printf 'DK\020\004'; head -c 2044 /dev/zero | tr '\0' '\377'; } >"$tmp/user/cd90-640.rom"
head -c 6144 /dev/zero | tr '\0' '\176' >"$tmp/user/to770.rom"
cp "$tmp/user/cd90-640.rom" "$tmp/user.ctrl"
cp "$tmp/user/to770.rom" "$tmp/user.sys"
"$script" "$free" "$tmp/user"
cmp -s "$tmp/user.ctrl" "$tmp/user/cd90-640.rom" || fail "the user's controller ROM starting with DK was replaced"
cmp -s "$tmp/user.sys" "$tmp/user/to770.rom" || fail "the user's system ROM was replaced"

mkdir "$tmp/linked"
cp "$tmp/user.ctrl" "$tmp/elsewhere/cd90-640.rom"
ln -s "$tmp/elsewhere/cd90-640.rom" "$tmp/linked/cd90-640.rom"
ln -s "$tmp/elsewhere/missing.rom" "$tmp/linked/to770.rom"
"$script" "$free" "$tmp/linked"
[ -L "$tmp/linked/cd90-640.rom" ] && [ -L "$tmp/linked/to770.rom" ] || fail "a link was replaced"
cmp -s "$tmp/user.ctrl" "$tmp/elsewhere/cd90-640.rom" || fail "a ROM was written through a link"
[ ! -e "$tmp/elsewhere/missing.rom" ] || fail "a ROM was written through a dangling link"

# Nothing left behind.
[ -z "$(find "$tmp" -name '.*.rom.*')" ] || fail "a temporary file was left"
echo "free-roms: all cases hold"
