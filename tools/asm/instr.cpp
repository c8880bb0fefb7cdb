// Instruction encoding: addressing-mode selection and operand bytes.
//
// Sizing rule: a size choice (direct or extended, 5/8/16-bit index offset,
// 8/16-bit PC offset) not forced by `<<`, `<` or `>` starts, in the first
// pass, as the shortest form for a value known there and as the long form for
// a value still unknown (a forward reference). Each later pass takes the
// shortest form for the value of the previous pass, but never a longer one
// than before, so the passes end; a short form the value no longer fits is
// made long for good. The passes go on until no size changes. Without
// optimisation (--no-optimise) later passes keep the first pass's choices.
#include <array>
#include <cctype>
#include <string>

#include "tools/asm/internal.h"
#include "tools/asm/opmap.h"

namespace {

int cell_length(int cell) { return mc6809_opcodes[static_cast<size_t>(cell)].taille; }
int prefix_length(int cell) { return cell >= MC6809_PAGE1 ? 1 : 0; }

void emit_opcode(asm_context& c, int cell) {
    const mc6809_opcode& op = mc6809_opcodes[static_cast<size_t>(cell)];
    c.stmt_cycles = op.cycles;
    c.stmt_indexed = op.adr == IDX;
    if (cell >= MC6809_PAGE2)
        asm_emit(c, 0x11);
    else if (cell >= MC6809_PAGE1)
        asm_emit(c, 0x10);
    asm_emit(c, cell & 0xFF);
}

// Says why the operand is refused, pointing at its offending part.
void bad_operand(asm_context& c, const std::string& why, std::string_view where) {
    asm_error_at(c, where, "bad operand: " + why);
}
void bad_operand(asm_context& c, const std::string& why) { asm_error(c, "bad operand: " + why); }

// TFR/EXG register codes; -1 for no such register.
int exg_code(std::string_view name) {
    static constexpr std::array<std::pair<const char*, int>, 11> regs = {{
        {"D", 0}, {"X", 1}, {"Y", 2}, {"U", 3}, {"S", 4},
        {"PC", 5}, {"A", 8}, {"B", 9}, {"CC", 10}, {"CCR", 10}, {"DP", 11},
    }};
    std::string up = asm_upper(asm_trim(name));
    for (const auto& [n, code] : regs)
        if (up == n) return code;
    return -1;
}

// Index register bits 6-5 of a post-byte; -1 when not X, Y, U or S.
int index_reg(std::string_view up) {
    if (up == "X") return 0;
    if (up == "Y") return 1;
    if (up == "U") return 2;
    if (up == "S") return 3;
    return -1;
}

constexpr char FORCE_5BIT = '5';

// The form (an index into `lengths`, by growing length; the last is the
// longest) for an operand whose shortest fitting form is `fit`.
template <size_t N>
int pick_form(asm_context& c, const asm_value& v, bool size_known, int fit, const std::array<int, N>& lengths) {
    constexpr int longest = static_cast<int>(N) - 1;
    if (!c.opt->optimise) return size_known ? fit : longest;
    const auto i = static_cast<size_t>(c.stmt);
    if (c.stmt_form.size() <= i) c.stmt_form.resize(i + 1, -1);
    int8_t& form = c.stmt_form[i];
    const int before = form;
    if (c.pass == 1 || before < 0) form = static_cast<int8_t>(v.known ? fit : longest);
    else if (before == longest + 1) return longest;  // made long for good
    else if (!v.known) form = static_cast<int8_t>(before);
    else if (lengths[static_cast<size_t>(fit)] <= lengths[static_cast<size_t>(before)]) form = static_cast<int8_t>(fit);
    else form = static_cast<int8_t>(longest + 1);
    return form > longest ? longest : form;
}

constexpr std::array<int, 4> INDEX_FORMS = {0, 0, 1, 2};  // no offset, 5, 8, 16 bits
constexpr std::array<int, 2> TWO_FORMS = {1, 2};          // 8 or 16 bits

// Strips a leading size force: `<` 8 bits, `>` 16 bits, `<<` a 5-bit offset.
char take_force(std::string_view& s) {
    s = asm_trim(s);
    if (s.starts_with("<<")) {
        s = asm_trim(s.substr(2));
        return FORCE_5BIT;
    }
    if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
        char f = s[0];
        s = asm_trim(s.substr(1));
        return f;
    }
    return 0;
}

void stack_list(asm_context& c, std::string_view mne, int cell, std::string_view operand) {
    emit_opcode(c, cell);
    operand = asm_trim(operand);
    if (!operand.empty() && operand[0] == '#') {
        asm_value v;
        asm_eval(c, operand.substr(1), v);
        asm_emit(c, static_cast<int>(asm_cut(c, v, 8, operand.substr(1))));
        return;
    }
    if (operand.empty()) asm_warning(c, c.op_field, std::string(mne) + " without registers does nothing");
    // Bit 6 names the other stack: U for the S stack, S for the U stack.
    bool s_stack = (cell & 0xFF) == 0x34 || (cell & 0xFF) == 0x35;
    int mask = 0;
    if (!operand.empty()) {
        for (std::string_view item : asm_split_commas(operand)) {
            std::string up = asm_upper(asm_trim(item));
            int bit = 0;
            if (up == "PC") bit = 0x80;
            else if (up == (s_stack ? "U" : "S")) bit = 0x40;
            else if (up == "Y") bit = 0x20;
            else if (up == "X") bit = 0x10;
            else if (up == "DP") bit = 0x08;
            else if (up == "B") bit = 0x04;
            else if (up == "A") bit = 0x02;
            else if (up == "D") bit = 0x06;
            else if (up == "CC" || up == "CCR") bit = 0x01;
            if (bit == 0) {
                bad_operand(c, std::string(asm_trim(item)) + " is not a register " + std::string(mne) + " can take",
                            asm_trim(item));
                break;
            }
            mask |= bit;
        }
    }
    asm_emit(c, mask);
}

void register_pair(asm_context& c, std::string_view mne, int cell, std::string_view operand) {
    emit_opcode(c, cell);
    operand = asm_trim(operand);
    if (!operand.empty() && operand[0] == '#') {
        asm_value v;
        asm_eval(c, operand.substr(1), v);
        asm_emit(c, static_cast<int>(asm_cut(c, v, 8, operand.substr(1))));
        return;
    }
    auto parts = asm_split_commas(operand);
    int from = -1, to = -1;
    if (parts.size() != 2) {
        bad_operand(c, std::string(mne) + " takes two registers");
    } else if ((from = exg_code(parts[0])) < 0) {
        bad_operand(c, std::string(asm_trim(parts[0])) + " is no register", asm_trim(parts[0]));
    } else if ((to = exg_code(parts[1])) < 0) {
        bad_operand(c, std::string(asm_trim(parts[1])) + " is no register", asm_trim(parts[1]));
    } else if ((from < 8) != (to < 8)) {
        // The processor moves $FF or the low byte across sizes: seldom what was meant.
        asm_warning(c, operand, std::string(mne) + " between registers of different sizes: " +
                                    std::string(asm_trim(parts[0])) + " and " + std::string(asm_trim(parts[1])));
    }
    asm_emit(c, ((from & 0xF) << 4) | (to & 0xF));
}

void branch(asm_context& c, int cell, std::string_view operand) {
    int len = cell_length(cell);
    int offset_bytes = len - prefix_length(cell) - 1;
    asm_value target;
    asm_eval(c, operand, target);
    asm_in_range(c, target, 0, 0xFFFF);
    int64_t offset = target.v - (c.stmt_start + len);
    emit_opcode(c, cell);
    if (offset_bytes == 1) {
        if (target.known && (offset < -128 || offset > 127)) asm_error(c, "branch out of range");
        asm_emit(c, static_cast<int>(offset & 0xFF));
    } else {
        asm_emit_word(c, static_cast<int>(offset & 0xFFFF));
    }
}

void immediate(asm_context& c, int cell, std::string_view expr) {
    int bytes = cell_length(cell) - prefix_length(cell) - 1;
    asm_value v;
    asm_eval(c, expr, v);
    emit_opcode(c, cell);
    if (bytes == 1)
        asm_emit(c, static_cast<int>(asm_cut(c, v, 8, expr)));
    else
        asm_emit_word(c, static_cast<int>(asm_cut(c, v, 16, expr)));
}

// Constant offset from X, Y, U or S: the shortest form the first pass allows.
void offset_from_reg(asm_context& c, int cell, int rr, bool indirect, char force,
                     const asm_value& v, bool size_known) {
    int ind = indirect ? 0x10 : 0;
    int size;  // offset bytes; 0 with bit 7 clear is the 5-bit form, -1 no offset
    if (force == FORCE_5BIT) {
        emit_opcode(c, cell);
        if (indirect) bad_operand(c, "no 5-bit offset in an indirect form");
        asm_in_range(c, v, -16, 15);
        asm_emit(c, rr << 5 | static_cast<int>(v.v & 0x1F));
        return;
    }
    if (force == '<') size = 1;
    else if (force == '>') size = 2;
    else {
        int fit = 2;
        // An explicit 0,R: no offset, or (where the convention keeps what is
        // written) the offset 0 in 5 bits, 8 in an indirect form.
        if (v.v == 0) fit = !c.zero_offset_kept ? -1 : indirect ? 1 : 0;
        else if (!indirect && v.v >= -16 && v.v <= 15) fit = 0;
        else if (v.v >= -128 && v.v <= 127) fit = 1;
        size = pick_form(c, v, size_known, fit + 1, INDEX_FORMS) - 1;
    }
    emit_opcode(c, cell);
    switch (size) {
    case -1: asm_emit(c, 0x84 | rr << 5 | ind); break;
    case 0: asm_emit(c, rr << 5 | static_cast<int>(v.v & 0x1F)); break;
    case 1:
        asm_in_range(c, v, -128, 127);
        asm_emit(c, 0x88 | rr << 5 | ind);
        asm_emit(c, static_cast<int>(v.v & 0xFF));
        break;
    default:
        // A forced 16-bit offset wraps as the processor's addition does (`>0-TABLE,X`).
        asm_in_range(c, v, force == '>' ? -65536 : -32768, 65535);
        asm_emit(c, 0x89 | rr << 5 | ind);
        asm_emit_word(c, static_cast<int>(v.v & 0xFFFF));
        break;
    }
}

// n,PCR takes a target address, n,PC the offset itself; offsets count from
// the end of the instruction.
void offset_from_pc(asm_context& c, int cell, bool relative, bool indirect, char force,
                    const asm_value& v, bool size_known) {
    int ind = indirect ? 0x10 : 0;
    int head = cell_length(cell);  // prefix, opcode, post-byte
    int64_t off8 = relative ? v.v - (c.stmt_start + head + 1) : v.v;
    int64_t off16 = relative ? v.v - (c.stmt_start + head + 2) : v.v;
    bool short_form;
    if (force == FORCE_5BIT) bad_operand(c, "no 5-bit offset from PC");
    if (force == '<' || force == FORCE_5BIT) short_form = true;
    else if (force == '>') short_form = false;
    else short_form = pick_form(c, v, size_known, off8 >= -128 && off8 <= 127 ? 0 : 1, TWO_FORMS) == 0;
    emit_opcode(c, cell);
    if (relative) asm_in_range(c, v, 0, 0xFFFF);
    if (short_form) {
        if (v.known && (off8 < -128 || off8 > 127)) asm_error(c, "value out of range");
        asm_emit(c, 0x8C | ind);
        asm_emit(c, static_cast<int>(off8 & 0xFF));
    } else {
        if (!relative) asm_in_range(c, v, force == '>' ? -65536 : -32768, 65535);
        asm_emit(c, 0x8D | ind);
        asm_emit_word(c, static_cast<int>(off16 & 0xFFFF));
    }
}

void indexed(asm_context& c, int cell, std::string_view operand, bool indirect) {
    auto parts = asm_split_commas(operand);
    int ind = indirect ? 0x10 : 0;
    if (parts.size() == 1 && indirect) {
        // [address]
        std::string_view e = parts[0];
        char force = take_force(e);
        asm_value v;
        asm_eval(c, e, v);
        emit_opcode(c, cell);
        if (force == '<' || force == FORCE_5BIT) bad_operand(c, "[address] is always 16 bits");
        asm_in_range(c, v, -32768, 65535);
        asm_emit(c, 0x9F);
        asm_emit_word(c, static_cast<int>(v.v & 0xFFFF));
        return;
    }
    if (parts.size() != 2) {
        emit_opcode(c, cell);
        bad_operand(c, "an indexed operand is offset,register");
        return;
    }
    std::string_view left = asm_trim(parts[0]);
    std::string reg = asm_upper(asm_trim(parts[1]));
    int dec = 0, inc = 0;
    while (!reg.empty() && reg[0] == '-' && dec < 3) { ++dec; reg.erase(0, 1); }
    while (!reg.empty() && reg.back() == '+' && inc < 3) { ++inc; reg.pop_back(); }
    int rr = index_reg(reg);
    bool pc = reg == "PC" || reg == "PCR";
    // label,PC: the address in some conventions, the offset itself in ours.
    const bool pc_relative = reg == "PCR" || (reg == "PC" && c.rules->pc_is_pcr);

    const std::string_view reg_text = asm_trim(parts[1]);
    if ((dec || inc) && !left.empty() && c.rules->zero_before_increment && rr >= 0) {
        // 0,X+: an offset of 0 is no offset, as some assemblers read it.
        asm_value zero;
        if (asm_eval(c, left, zero) && (!zero.known || zero.v == 0)) {
            if (zero.known)
                asm_warning(c, left, std::string(left) + "," + std::string(reg_text) + " is taken as ," +
                                         std::string(reg_text) + ": an auto increment or decrement has no offset");
            left = {};
        }
    }
    const char* why = rr < 0 && !pc ? nullptr
                      : dec > 2 || inc > 2 ? "at most two + or -"
                      : dec && inc ? "both increment and decrement"
                      : (dec || inc) && pc ? "PC has no auto increment"
                      : (dec || inc) && !left.empty() ? "an auto increment takes no offset"
                      : "";
    if (!why || *why) {
        emit_opcode(c, cell);
        if (why) bad_operand(c, why, reg_text);
        else bad_operand(c, std::string(reg_text) + " is not X, Y, U, S, PC or PCR", reg_text);
        return;
    }
    if (dec || inc) {
        // The processor has no [,R+] nor [,-R].
        if (indirect && (dec == 1 || inc == 1)) bad_operand(c, "no indirect form with a single + or -", reg_text);
        int nibble = inc == 1 ? 0 : inc == 2 ? 1 : dec == 1 ? 2 : 3;
        emit_opcode(c, cell);
        asm_emit(c, 0x80 | rr << 5 | ind | nibble);
        return;
    }
    std::string lup = asm_upper(left);
    if (!pc && (left.empty() || lup == "A" || lup == "B" || lup == "D")) {
        int nibble = left.empty() ? 4 : lup == "A" ? 6 : lup == "B" ? 5 : 0xB;
        emit_opcode(c, cell);
        asm_emit(c, 0x80 | rr << 5 | ind | nibble);
        return;
    }
    if (left.empty()) {
        emit_opcode(c, cell);
        bad_operand(c, "PC-relative needs an offset");
        return;
    }
    char force = take_force(left);
    asm_value v;
    bool size_known = false;
    asm_eval_sized(c, left, v, size_known);
    if (pc && !pc_relative && v.address && c.rules->refuse_guesses) {
        emit_opcode(c, cell);
        return bad_operand(c, "an address before ,PC is an offset here and the target in some conventions "
                              "(--syntax a09-flex); write ,PCR for the target, or give the source's --syntax",
                           left);
    }
    if (pc)
        offset_from_pc(c, cell, pc_relative, indirect, force, v, size_known);
    else
        offset_from_reg(c, cell, rr, indirect, force, v, size_known);
}

void memory(asm_context& c, const asm_opentry& e, std::string_view operand) {
    char force = take_force(operand);
    if (force == FORCE_5BIT) {
        emit_opcode(c, e.cell[EXT] >= 0 ? e.cell[EXT] : e.cell[IDX]);
        return bad_operand(c, "<< forces a 5-bit offset: only n,X n,Y n,U n,S");
    }
    asm_value v;
    bool size_known = false;
    asm_eval_sized(c, operand, v, size_known);
    bool on_page = c.dp != ASM_NO_DP && v.v >= 0 && v.v <= 0xFFFF && (v.v >> 8) == c.dp;
    bool direct;
    if (force == '<') direct = true;
    else if (force == '>') direct = false;
    else direct = pick_form(c, v, size_known, on_page && e.has(DIR) ? 0 : 1, TWO_FORMS) == 0;
    if (direct && !e.has(DIR)) direct = false;
    if (!direct && !e.has(EXT)) {
        emit_opcode(c, e.cell[DIR] >= 0 ? e.cell[DIR] : e.cell[IDX]);
        bad_operand(c, e.has(DIR) ? "no extended form" : "an indexed operand is needed");
        return;
    }
    if (direct) {
        emit_opcode(c, e.cell[DIR]);
        // Some conventions read `<addr` as the low byte of any address.
        if (v.known && !(v.v >= 0 && v.v <= 0xFF) && !on_page &&
            !(c.rules->low_byte_direct && force == '<' && v.v >= 0 && v.v <= 0xFFFF))
            asm_error(c, "value out of range");
        asm_emit(c, static_cast<int>(v.v & 0xFF));
    } else {
        emit_opcode(c, e.cell[EXT]);
        asm_in_range(c, v, -32768, 65535);
        asm_emit_word(c, static_cast<int>(v.v & 0xFFFF));
    }
}

}  // namespace

bool asm_is_mnemonic(std::string_view upper_mne) { return asm_find_op(upper_mne) != nullptr; }

bool asm_takes_operand(std::string_view upper_mne) {
    const asm_opentry* e = asm_find_op(upper_mne);
    return !e || !e->has(INH) || upper_mne == "TFR" || upper_mne == "EXG";
}

void asm_instruction(asm_context& c, std::string_view upper_mne, std::string_view operand) {
    const asm_opentry* found = asm_find_op(upper_mne);
    if (!found) {
        asm_error(c, "unknown mnemonic " + std::string(upper_mne));
        return;
    }
    const asm_opentry& e = *found;

    const std::string mne(upper_mne);
    if (mne == "TFR" || mne == "EXG") return register_pair(c, mne, e.cell[INH], operand);
    if (mne.starts_with("PSH") || mne.starts_with("PUL")) return stack_list(c, mne, e.cell[IMM], operand);
    if (e.has(REL)) {
        if (operand.empty()) {
            emit_opcode(c, e.cell[REL]);
            return bad_operand(c, "a branch needs a target");
        }
        return branch(c, e.cell[REL], operand);
    }
    if (e.has(INH)) {
        emit_opcode(c, e.cell[INH]);
        if (!operand.empty()) bad_operand(c, mne + " takes no operand");
        return;
    }
    if (operand.empty() && c.rules->empty_operand_direct && e.has(DIR)) {
        // As the freeware assemblers do: no operand is the direct address 0.
        asm_warning(c, c.op_field, mne + " without an operand is taken as " + mne + " <0 (direct $00)");
        emit_opcode(c, e.cell[DIR]);
        asm_emit(c, 0);
        return;
    }
    if (operand.empty()) {
        asm_error(c, "missing operand");
        return;
    }
    if (operand[0] == '#') {
        if (!e.has(IMM)) return bad_operand(c, mne + " has no immediate form");
        return immediate(c, e.cell[IMM], operand.substr(1));
    }
    if (!e.has(IDX) && !e.has(DIR) && !e.has(EXT)) return bad_operand(c, mne + " takes only an immediate operand");
    if (!e.has(IDX)) return bad_operand(c, mne + " has no indexed form");
    if (operand[0] == '[') {
        if (operand.back() != ']') return bad_operand(c, "missing ]");
        return indexed(c, e.cell[IDX], operand.substr(1, operand.size() - 2), true);
    }
    if (asm_split_commas(operand).size() > 1) return indexed(c, e.cell[IDX], operand, false);
    memory(c, e, operand);
}
