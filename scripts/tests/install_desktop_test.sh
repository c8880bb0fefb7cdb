#!/usr/bin/env bash
# scripts/install-desktop in a home of its own, for a build whose path has a
# space, a quote and a dollar in it: the desktop entry names the launcher so
# that a file manager's launch reaches the program in its run folder, the
# file types are declared, nothing lands outside the home and the build,
# and uninstalling takes it all back.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/install-desktop"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

build="$tmp/my \"builds\" \$HOME's"
mkdir -p "$build/run" "$tmp/home"
# A stand-in program that says where it runs and what it was given.
cat >"$build/to7" <<'FAKE'
#!/bin/sh
pwd >"$(dirname "$0")/seen"
printf '%s\n' "$@" >>"$(dirname "$0")/seen"
FAKE
chmod +x "$build/to7"

before=$(cd "$tmp" && find . | sort)
(cd "$tmp" && HOME="$tmp/home" XDG_DATA_HOME="relative" "$script" "$build" >/dev/null 2>&1) && fail "a relative XDG_DATA_HOME is refused"
(unset XDG_DATA_HOME; HOME="$tmp/home" "$script" "$build" >/dev/null)

data="$tmp/home/.local/share"
entry="$data/applications/to7-70.desktop"
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$data/mime/packages/to7-70.xml" ] || fail "no file types"
for glob in '\*.k7' '\*.sap' '\*.fd' '\*.m7'; do
    grep -q "<glob pattern=\"$glob\"/>" "$data/mime/packages/to7-70.xml" || fail "no type for $glob"
done
grep -qx 'MimeType=application/x-to7-cassette;application/x-to7-disk;application/x-to7-cartridge;application/zip;' "$entry" ||
    fail "MimeType line"
# Quoted as the desktop entry rules ask: \" \` \$ \\ within double quotes,
# each backslash doubled by the string rules.
want='Exec="'"$tmp"'/my \\"builds\\" \\$HOME'"'"'s/to7-open" %f'
grep -qxF "$want" "$entry" || fail "Exec line: $(grep '^Exec=' "$entry") (wanted $want)"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
fi

# What a launch runs, once the entry's quoting is undone.
"$build/to7-open" "/media/a game.k7"
[ "$(sed -n 1p "$build/seen")" = "$build/run" ] || fail "not started in the run folder: $(cat "$build/seen")"
[ "$(sed -n 2p "$build/seen")" = "/media/a game.k7" ] || fail "the file did not arrive whole"

# Only the home and the build changed.
after=$(cd "$tmp" && find . | sort)
outside=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^\./home/' | grep -vF "./$(basename "$build")/" || true)
[ -z "$outside" ] || fail "written elsewhere: $outside"

(unset XDG_DATA_HOME; HOME="$tmp/home" "$script" --uninstall "$build" >/dev/null)
[ ! -e "$entry" ] && [ ! -e "$data/mime/packages/to7-70.xml" ] && [ ! -e "$build/to7-open" ] ||
    fail "uninstall left files"
echo "install-desktop: ok"
