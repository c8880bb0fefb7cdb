// libFuzzer entry: the disassembler on any bytes, at every offset, with and
// without the instruction bytes shown. Each line must end inside its 46
// bytes and each length be that of a real instruction (1 to 5 bytes).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/dasm.h"

namespace {

constexpr size_t kLine = 46;
constexpr size_t kMaxOffsets = 4096;
constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at < size && at < kMaxOffsets; ++at) {
        std::array<uint8_t, 5> bytes{};
        std::copy_n(data + at, std::min<size_t>(5, size - at), bytes.begin());
        for (int option : {0, 2}) {
            std::array<char, kLine + 16> out;
            out.fill(static_cast<char>(kGuard));
            const int length = MC6809_Dasm(out.data(), bytes.data(), static_cast<int>(at & 0xFFFF), option);
            if (length < 1 || length > 5)
                __builtin_trap();
            if (!std::memchr(out.data(), '\0', kLine))
                __builtin_trap();
            for (size_t i = kLine; i < out.size(); ++i)
                if (out[i] != static_cast<char>(kGuard))
                    __builtin_trap();  // wrote past the line
        }
    }
    return 0;
}
