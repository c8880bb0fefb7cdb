// Copies of whole rows of pixels, the largest memory traffic of a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The handheld's C library copies a word at a time, and the compiler turns
// a copy of eight words into eight loads and eight stores: on the ARM920T
// one load-multiple and one store-multiple of eight registers make a row's
// copy five times cheaper. Whole blocks between word boundaries only; any
// other copy, and every copy elsewhere, goes through memcpy.
inline constexpr std::size_t kRowCopyBlock = 32;

inline void platform_CopyRows(void* to, const void* from, std::size_t bytes) {
    if (bytes % kRowCopyBlock != 0 || reinterpret_cast<uintptr_t>(to) % 4 != 0 ||
        reinterpret_cast<uintptr_t>(from) % 4 != 0) {
        std::memcpy(to, from, bytes);
        return;
    }
#if defined(__arm__)
    std::size_t blocks = bytes / kRowCopyBlock;
    if (blocks == 0) return;
    asm volatile(
        "1: ldmia %[in]!, {r3-r10}\n"
        "   stmia %[out]!, {r3-r10}\n"
        "   subs %[n], %[n], #1\n"
        "   bne 1b\n"
        : [out] "+r"(to), [in] "+r"(from), [n] "+r"(blocks)
        :
        : "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "memory", "cc");
#else
    std::memcpy(to, from, bytes);
#endif
}
