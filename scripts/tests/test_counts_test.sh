#!/usr/bin/env bash
# The summary line of scripts/test reads ctest's own report: a small project
# with a passing, a failing and a skipped test is counted as such.
set -euo pipefail
source "$(cd "$(dirname "$0")/.." && pwd)/common.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(counts NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME skips COMMAND sh -c "exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
cmake -S "$tmp" -B "$tmp/build" >/dev/null
ctest --test-dir "$tmp/build" --output-junit "$tmp/junit.xml" >/dev/null 2>&1 || true
got=$(test_counts "$tmp/junit.xml")
[ "$got" = "1 passed, 1 failed, 1 skipped" ] || { echo "FAIL: counted '$got'" >&2; exit 1; }
got=$(test_counts "$tmp/none.xml")
[ "$got" = "no tests run" ] || { echo "FAIL: without a report, '$got'" >&2; exit 1; }
