# Shared by the scripts: package set-up and the build in build/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

# Installs the Debian packages given as arguments when any is missing.
need_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build_packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev libstb-dev
                libsdl1.2-compat-dev libsdl-image1.2-dev libx11-dev libedit-dev)
# The tests also drive the program in a real window on a virtual display
# (xclip: the clipboard it pastes), and check the desktop entry that
# scripts/run --install writes.
test_packages=(xvfb xauth xdotool zip xclip desktop-file-utils)

# Parallel jobs of the builds and the test runs; a shared machine sets fewer.
jobs=${TO7_JOBS:-$(nproc)}

build_all() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build build -j "$jobs"
}

# The same tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (and without link-time optimisation) in build-asan/.
build_sanitized() {
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DTO7_SANITIZE=ON "$@"
    cmake --build build-asan -j "$jobs"
}

# A report ends the process with a status of its own, so that a child the
# tests expect to end with 1 cannot pass by dying of a report. Only leaks
# inside the system's libraries are suppressed. On an X display SDL draws
# through Mesa, which it unloads at SDL_Quit with blocks still allocated:
# their stacks would then name no library at all, so the SDL 1.2 layer is
# asked to leave its video open at exit (the program's own exit is the same).
sanitizer_env() {
    export SDL12COMPAT_NO_QUIT_VIDEO=1
    export ASAN_OPTIONS="detect_leaks=1:exitcode=86:check_initialization_order=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:exitcode=86"
    export LSAN_OPTIONS="suppressions=$top/scripts/suppressions/lsan.supp:print_suppressions=0"
}

junit_count() { sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$2"; }

# The counts of a ctest run written with --output-junit FILE, as one phrase:
# "712 passed, 0 failed, 4 skipped"; "no tests run" without the file.
test_counts() {
    local file=$1
    [ -s "$file" ] || { echo "no tests run"; return; }
    local head
    head=$(sed -n '/<testsuite/,/>/p' "$file" | tr '\n\t' '  ')
    local total failed skipped disabled
    total=$(junit_count tests "$head") failed=$(junit_count failures "$head")
    skipped=$(junit_count skipped "$head") disabled=$(junit_count disabled "$head")
    echo "$((total - failed - skipped - disabled)) passed, $failed failed, $((skipped + disabled)) skipped"
}
