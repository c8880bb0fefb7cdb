# Shared by scripts/build-gp2x, scripts/test-arm and scripts/bench-arm, after
# scripts/common.sh: the handheld's cross build on our own runtime.
gp2x_build=${TO7_GP2X_BUILD_DIR:-build-gp2x}
gp2x_build=$(mkdir -p "$gp2x_build" && cd "$gp2x_build" && pwd)
gp2x_jobs=${TO7_ARM_JOBS:-4}
gp2x_toolchain=$top/cmake/gp2x.cmake
gp2x_runtime=$gp2x_build/runtime/installed

gp2x_packages=(cmake make gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib libstb-dev
               binutils-arm-none-eabi qemu-user googletest)

# The runtime first (its own small project), then the project on it.
# Arguments: further cmake options of the project (-DTO7_BUILD_TESTS=OFF ...).
gp2x_configure() {
    cmake -S runtime -B "$gp2x_build/runtime" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$gp2x_toolchain" >/dev/null
    cmake --build "$gp2x_build/runtime" -j "$gp2x_jobs"
    cmake --install "$gp2x_build/runtime" --prefix "$gp2x_runtime" >/dev/null
    cmake -S . -B "$gp2x_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$gp2x_toolchain" \
        -DTO7_RUNTIME_DIR="$gp2x_runtime" -DTO7_HANDHELD=ON -DTO7_SDL=OFF -DTO7_GTEST_SOURCE=/usr/src/googletest \
        "$@" >/dev/null
}

# The system calls of the handheld's kernel, Linux 2.4 on ARM (its
# asm-arm/unistd.h), that a program may make: number and name.
gp2x_kernel_calls="1 exit 2 fork 3 read 4 write 5 open 6 close 7 waitpid 9 link 10 unlink 11 execve 12 chdir
13 time 14 mknod 15 chmod 19 lseek 20 getpid 27 alarm 33 access 36 sync 37 kill 38 rename 39 mkdir 40 rmdir 41 dup 42 pipe
45 brk 54 ioctl 55 fcntl 60 umask 63 dup2 67 sigaction 75 setrlimit 78 gettimeofday 83 symlink 85 readlink
90 mmap 91 munmap 92 truncate 93 ftruncate 94 fchmod 106 stat 107 lstat 108 fstat 114 wait4 118 fsync
119 sigreturn 120 clone 122 uname 125 mprotect 126 sigprocmask 140 _llseek 141 getdents 142 _newselect
162 nanosleep 168 poll 173 rt_sigreturn 174 rt_sigaction 175 rt_sigprocmask 180 pread 181 pwrite 183 getcwd
190 vfork 191 ugetrlimit 192 mmap2"

# Checks one handheld program; prints what is wrong and fails, or prints
# the system calls it makes.
gp2x_check_program() {
    local program=$1 name status=0
    name=$(basename "$program")
    # Statically linked: no program interpreter, no dynamic section.
    if arm-none-eabi-readelf -lW "$program" | grep -qE '^\s+(INTERP|DYNAMIC)\b'; then
        echo "check: $name is dynamically linked" >&2
        status=1
    fi
    local arch
    arch=$(arm-none-eabi-readelf -A "$program" | sed -n 's/^ *Tag_CPU_arch: //p' | tr '\n' ' ')
    if [ "$arch" != "v4T " ]; then
        echo "check: $name is marked '$arch', not ARMv4T" >&2
        status=1
    fi
    # Every instruction one that an ARMv4T has, apart from the unwinder's
    # saving and restoring of VFP and iWMMXt registers, which soft-float
    # code never reaches. Coprocessor instructions are refused as well:
    # the ARM920T's only coprocessor is its privileged system control.
    local disassembly
    disassembly=$(arm-none-eabi-objdump -d --no-show-raw-insn "$program")
    local refused
    refused=$(awk '
        BEGIN {
            c = "(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"
            ok = "^((and|eor|sub|rsb|add|adc|sbc|rsc|orr|bic|mov|mvn|lsl|lsr|asr|ror|rrx)s?" c \
                 "|(tst|teq|cmp|cmn)" c "|(mul|mla|umull|umlal|smull|smlal)s?" c \
                 "|(ldr|str)(b|h|sb|sh|t|bt)?" c "|(ldm|stm)(ia|ib|da|db|fd|fa|ed|ea)?" c "|(push|pop)" c \
                 "|swpb?" c "|(b|bl|bx)" c "|(mrs|msr)" c "|(svc|swi)" c "|nop|udf)$"
        }
        /^[0-9a-f]+ <.*>:$/ { fn = $2; next }
        /^ *[0-9a-f]+:\t/ {
            split($0, f, "\t"); m = f[2]
            if (m ~ /^\./) next  # literal pools and data between functions
            if (m !~ ok && fn !~ /^<__gnu_Unwind_(Save|Restore)_(VFP|VFP_D|VFP_D_16_to_31|WMMXD|WMMXC)>:$/)
                print fn " " m
        }' <<<"$disassembly" | sort | uniq -c | sort -rn | head -20)
    if [ -n "$refused" ]; then
        echo "check: $name has instructions outside ARMv4T:" >&2
        echo "$refused" >&2
        status=1
    fi
    # System calls: the old ABI's swi 0x900000+NR with a number the 2.4
    # kernel has; never the EABI's svc 0 with the number in r7.
    local calls bad="" n
    calls=$(awk -F'\t' '$2 ~ /^(svc|swi)/ { print $3 }' <<<"$disassembly" | sed 's/[ ;].*//' | sort -u)
    for n in $calls; do
        if (( n < 0x900000 || n > 0x9fffff )); then
            bad+="$n "
            continue
        fi
        n=$(( n - 0x900000 ))
        grep -qE "(^|[[:space:]])$n [a-z_0-9]+" <<<"$gp2x_kernel_calls" || bad+="$n "
    done
    if [ -n "$bad" ]; then
        echo "check: $name makes system calls the handheld's kernel does not have: $bad" >&2
        status=1
    fi
    # The helper page at 0xffff0f60-0xffff0fff is the EABI kernels'; 2.4
    # has none. Its addresses appear as literal words or as mvn #61440.
    if grep -qE '\.word\s+0xffff0f[6-9a-f][0-9a-f]\b|mvn[a-z]*\s+r[0-9]+, #61440\b' <<<"$disassembly"; then
        echo "check: $name refers to the kernel's helper page" >&2
        status=1
    fi
    [ $status -eq 0 ] || return 1
    local names=""
    for n in $calls; do
        n=$(( n - 0x900000 ))
        names+="$(grep -oE "(^|[[:space:]])$n [a-z_0-9]+" <<<"$gp2x_kernel_calls" | awk '{print $2}') "
    done
    echo "check: $name: static ARMv4T, old-ABI calls: $names"
}

# The program on the handheld's own devices (platform/sdl), a second project
# on the same runtime in $gp2x_build/program: build-gp2x/to7, checked as
# every handheld program is. Needs gp2x_configure's runtime first.
gp2x_program_build=$gp2x_build/program
gp2x_build_program() {
    cmake -S . -B "$gp2x_program_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$gp2x_toolchain" \
        -DTO7_RUNTIME_DIR="$gp2x_runtime" -DTO7_HANDHELD=ON -DTO7_SDL=ON -DTO7_DEVICE_SDL=ON >/dev/null
    cmake --build "$gp2x_program_build" -j "$gp2x_jobs" --target to7
    # Without its debugging sections, which are most of its size; the
    # symbols stay, so that its disassembly tells code from data (and the
    # checks can name the unwinder's routines).
    arm-none-eabi-strip --strip-debug -o "$gp2x_build/to7" "$gp2x_program_build/to7"
    gp2x_check_program "$gp2x_build/to7"
}

# The SD card's folder, $gp2x_build/package/to7-70, and its zip
# $gp2x_build/to7-70-gp2x.zip. The artwork, our ROMs and the demos come from
# the desktop's build in the folder given (its programs draw and assemble
# them), which is built as far as they need. The launcher starts to7.gpe, the
# script that runs the program, to7, and then starts the launcher again.
gp2x_package() {
    local desktop=$1
    cmake -S . -B "$desktop" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$desktop" -j "$gp2x_jobs" --target to7_skins to7_background to7_icon free_software
    local stage=$gp2x_build/package folder=$gp2x_build/package/to7-70
    rm -rf "$stage"
    mkdir -p "$folder"/{k7,disk,kbd,set,scr,memo7,save}
    cp "$gp2x_build/to7" "$desktop/to7.png" "$desktop/background.png" "$folder/"
    install -m 755 assets/gp2x/to7.gpe "$folder/to7.gpe"
    cp "$desktop"/free/to770.rom "$desktop"/free/cd90-640.rom "$folder/"
    cp "$desktop/free/k7/demo.k7" "$folder/k7/"
    cp "$desktop/free/disk/demo.sap" "$folder/disk/"
    cp -r "$desktop/graphics" "$folder/graphics"
    cp assets/help.txt assets/run.txt assets/gp2x/README-GP2X.txt "$folder/"
    rm -f "$gp2x_build/to7-70-gp2x.zip"
    (cd "$stage" && zip -qr -X "$gp2x_build/to7-70-gp2x.zip" to7-70)
}
