// The mnemonic table is built from the opcode map at start-up, so the assembler
// cannot disagree with the processor about a cell's mode or length.
#include "tools/asm/opmap.h"

#include <unordered_map>

namespace {

// Standard spellings the opcode map writes differently or not at all.
constexpr std::array<std::pair<const char*, const char*>, 8> aliases = {{
    {"ANDCC", "ANDC"}, {"ASLB", "LSLB"}, {"LSLA", "ASLA"}, {"LSL", "ASL"},
    {"BHS", "BCC"}, {"BCS", "BLO"}, {"LBHS", "LBCC"}, {"LBCS", "LBLO"},
}};

std::unordered_map<std::string, asm_opentry> build() {
    std::unordered_map<std::string, asm_opentry> map;
    for (int idx = 0; idx < 768; ++idx) {
        if (!mc6809_is_instruction(idx)) continue;
        const mc6809_opcode& op = mc6809_opcodes[static_cast<size_t>(idx)];
        std::string name(op.mne, 4);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        asm_opentry& e = map[name];
        if (e.cell[op.adr] < 0) e.cell[op.adr] = static_cast<int16_t>(idx);
    }
    for (const auto& [alias, name] : aliases) {
        auto it = map.find(name);
        if (it != map.end()) map[alias] = it->second;
    }
    return map;
}

}  // namespace

const asm_opentry* asm_find_op(std::string_view upper_mne) {
    static const std::unordered_map<std::string, asm_opentry> map = build();
    auto it = map.find(std::string(upper_mne));
    return it == map.end() ? nullptr : &it->second;
}
