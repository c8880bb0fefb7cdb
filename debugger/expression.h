// Values in commands: numbers (hex by default; $ and 0x hex, # decimal,
// % binary), registers, symbols, memory ([addr] a byte, [addr].w a word),
// arithmetic, comparisons and && || for conditions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbg {

// False with `error` set when the text is not one whole expression, nests
// too deep or overflows 64 bits.
bool evaluate(std::string_view text, int64_t& value, std::string& error);

// A count in decimal, from 1 up to `max`; false for anything else.
bool parse_count(std::string_view text, long max, long& count);

}  // namespace dbg
