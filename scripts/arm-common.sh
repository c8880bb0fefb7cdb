# Shared by scripts/test-arm and scripts/bench-arm, after scripts/common.sh:
# the armel libraries and the core's cross build for the handheld.
arm_build=${TO7_ARM_BUILD_DIR:-build-arm}
arm_build=$(mkdir -p "$arm_build" && cd "$arm_build" && pwd)
arm_jobs=${TO7_ARM_JOBS:-$(nproc)}
arm_core=$arm_build/core
arm_root=$arm_build/armel

# The armel libraries the cross builds link: zlib and libpng for the core,
# SDL 1.2 and SDL_image for the program, and the shared libraries those need.
arm_core_packages=(zlib1g-dev zlib1g libpng-dev libpng16-16)
arm_full_packages=("${arm_core_packages[@]}"
    libsdl1.2-compat-dev libsdl1.2-compat libsdl1.2-compat-shim libsdl-image1.2-dev libsdl-image1.2
    libjpeg62-turbo libtiff6 libwebp7 libdeflate0 libjbig0 liblerc4 liblzma5 libzstd1)

# The packages are unpacked into $arm_root rather than installed beside the
# host's: Debian's security archive carries no armel, so the host's own
# Multi-Arch: same packages (linux-libc-dev, libpng16-16 ...) are often at
# versions that have no armel twin, and apt then refuses the armel -dev set.
prepare_armel_root() {
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if ! dpkg --print-foreign-architectures | grep -qx armel; then
        $sudo dpkg --add-architecture armel
        $sudo apt-get update
    fi
    apt-cache show --no-all-versions zlib1g:armel >/dev/null 2>&1 || $sudo apt-get update

    local wanted="" p
    wanted=$(apt-cache show --no-all-versions "${@/%/:armel}" |
        awk '/^Package: / { p = $2 } /^Version: / { printf "%s=%s ", p, $2 }')
    for p in "$@"; do
        [[ " $wanted" == *" $p="* ]] || { echo "test-arm: no armel package $p" >&2; return 1; }
    done
    if [ -f "$arm_root/.packages" ] && [ "$(cat "$arm_root/.packages")" = "$wanted" ]; then
        return 0
    fi

    local debs="$arm_build/debs"
    rm -rf "$arm_root" "$debs"
    mkdir -p "$arm_root" "$debs"
    local names=()
    for p in $wanted; do names+=("${p%%=*}:armel=${p#*=}"); done
    # apt's own download user cannot write into the build folder.
    (cd "$debs" && apt-get download -o APT::Sandbox::User=root "${names[@]}")
    for p in "$debs"/*.deb; do dpkg-deb -x "$p" "$arm_root"; done

    # Every library they need must be there or in the cross compiler's own.
    local have missing=""
    have=$( (cd "$arm_root" && find . -name '*.so*' -printf '%f\n'); ls /usr/arm-linux-gnueabi/lib)
    for p in $(find "$arm_root" -name '*.so*' -type f); do
        arm-linux-gnueabi-readelf -d "$p" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'
    done | sort -u >"$debs/needed"
    while read -r p; do
        grep -qxF "$p" <<<"$have" || missing+="$p "
    done <"$debs/needed"
    [ -z "$missing" ] || { echo "test-arm: armel libraries missing: $missing" >&2; return 1; }
    echo "$wanted" >"$arm_root/.packages"
}

configure_arm_core() {
    cmake -S . -B "$arm_core" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm920t.cmake" \
        -DTO7_ARMEL_ROOT="$arm_root" -DTO7_ARM_STATIC=ON -DTO7_HANDHELD=ON -DTO7_SDL=OFF \
        -DTO7_GTEST_SOURCE=/usr/src/googletest >/dev/null
}
