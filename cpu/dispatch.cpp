// The handler table, the page prefixes, the trap opcode and the interrupt
// entry.
#include "cpu/ops_accumulator.h"
#include "cpu/ops_flow.h"
#include "cpu/ops_misc.h"
#include "cpu/ops_modify.h"
#include "cpu/ops_stack.h"

#include <cstddef>
#include <utility>

namespace mc6809_core {
namespace {

void cd10(const uint8_t* op);
void cd11(const uint8_t* op);
void trap(const uint8_t* op);

// A handler with the addressing mode it was built for (NONE when it takes no
// operand address), so the table can be checked against mc6809_opcodes.
constexpr int NONE = -1;
struct cell {
    handler fn;
    int mode;
};

#define M(h, m) cell{h<m>, m}
#define I(h) cell{h, NONE}

// Page 0, laid out as the opcode map: one line per half row.
constexpr std::array<cell, 256> page0 = {{
    // 0_
    M(negm, DIR), I(what), I(trap), M(comm, DIR), M(lsrm, DIR), I(what), M(rorm, DIR), M(asrm, DIR),
    M(aslm, DIR), M(rolm, DIR), M(decm, DIR), I(what), M(incm, DIR), M(tstm, DIR), M(jmpm, DIR), M(clrm, DIR),
    // 1_
    I(cd10), I(cd11), I(nopm), I(synm), I(what), I(what), I(lbra), I(lbsr),
    I(what), I(daam), I(orcc), I(what), I(andc), I(sexm), I(exgm), I(tfrm),
    // 2_
    I(bras), I(brns), I(bhis), I(blss), I(bccs), I(blos), I(bnes), I(beqs),
    I(bvcs), I(bvss), I(bpls), I(bmis), I(bges), I(blts), I(bgts), I(bles),
    // 3_
    I(leax), I(leay), I(leas), I(leau), I(pshs), I(puls), I(pshu), I(pulu),
    I(what), I(rtsm), I(abxm), I(rtim), I(cwai), I(mulm), I(xres), I(swim),
    // 4_
    I(nega), I(what), I(what), I(coma), I(lsra), I(what), I(rora), I(asra),
    I(asla), I(rola), I(deca), I(what), I(inca), I(tsta), I(what), I(clra),
    // 5_
    I(negb), I(what), I(what), I(comb), I(lsrb), I(what), I(rorb), I(asrb),
    I(aslb), I(rolb), I(decb), I(what), I(incb), I(tstb), I(what), I(clrb),
    // 6_
    M(negm, IDX), I(what), I(what), M(comm, IDX), M(lsrm, IDX), I(what), M(rorm, IDX), M(asrm, IDX),
    M(aslm, IDX), M(rolm, IDX), M(decm, IDX), I(what), M(incm, IDX), M(tstm, IDX), M(jmpm, IDX), M(clrm, IDX),
    // 7_
    M(negm, EXT), I(what), I(what), M(comm, EXT), M(lsrm, EXT), I(what), M(rorm, EXT), M(asrm, EXT),
    M(aslm, EXT), M(rolm, EXT), M(decm, EXT), I(what), M(incm, EXT), M(tstm, EXT), M(jmpm, EXT), M(clrm, EXT),
    // 8_
    M(suba, IMM), M(cmpa, IMM), M(sbca, IMM), M(subd, IMM), M(anda, IMM), M(bita, IMM), M(ldam, IMM), I(what),
    M(eora, IMM), M(adca, IMM), M(oram, IMM), M(adda, IMM), M(cmpx, IMM), I(bsrm), M(ldxm, IMM), I(what),
    // 9_
    M(suba, DIR), M(cmpa, DIR), M(sbca, DIR), M(subd, DIR), M(anda, DIR), M(bita, DIR), M(ldam, DIR), M(stam, DIR),
    M(eora, DIR), M(adca, DIR), M(oram, DIR), M(adda, DIR), M(cmpx, DIR), M(jsrm, DIR), M(ldxm, DIR), M(stxm, DIR),
    // A_
    M(suba, IDX), M(cmpa, IDX), M(sbca, IDX), M(subd, IDX), M(anda, IDX), M(bita, IDX), M(ldam, IDX), M(stam, IDX),
    M(eora, IDX), M(adca, IDX), M(oram, IDX), M(adda, IDX), M(cmpx, IDX), M(jsrm, IDX), M(ldxm, IDX), M(stxm, IDX),
    // B_
    M(suba, EXT), M(cmpa, EXT), M(sbca, EXT), M(subd, EXT), M(anda, EXT), M(bita, EXT), M(ldam, EXT), M(stam, EXT),
    M(eora, EXT), M(adca, EXT), M(oram, EXT), M(adda, EXT), M(cmpx, EXT), M(jsrm, EXT), M(ldxm, EXT), M(stxm, EXT),
    // C_
    M(subb, IMM), M(cmpb, IMM), M(sbcb, IMM), M(addd, IMM), M(andb, IMM), M(bitb, IMM), M(ldbm, IMM), I(what),
    M(eorb, IMM), M(adcb, IMM), M(orbm, IMM), M(addb, IMM), M(lddm, IMM), I(what), M(ldum, IMM), I(what),
    // D_
    M(subb, DIR), M(cmpb, DIR), M(sbcb, DIR), M(addd, DIR), M(andb, DIR), M(bitb, DIR), M(ldbm, DIR), M(stbm, DIR),
    M(eorb, DIR), M(adcb, DIR), M(orbm, DIR), M(addb, DIR), M(lddm, DIR), M(stdm, DIR), M(ldum, DIR), M(stum, DIR),
    // E_
    M(subb, IDX), M(cmpb, IDX), M(sbcb, IDX), M(addd, IDX), M(andb, IDX), M(bitb, IDX), M(ldbm, IDX), M(stbm, IDX),
    M(eorb, IDX), M(adcb, IDX), M(orbm, IDX), M(addb, IDX), M(lddm, IDX), M(stdm, IDX), M(ldum, IDX), M(stum, IDX),
    // F_
    M(subb, EXT), M(cmpb, EXT), M(sbcb, EXT), M(addd, EXT), M(andb, EXT), M(bitb, EXT), M(ldbm, EXT), M(stbm, EXT),
    M(eorb, EXT), M(adcb, EXT), M(orbm, EXT), M(addb, EXT), M(lddm, EXT), M(stdm, EXT), M(ldum, EXT), M(stum, EXT),
}};

struct prefixed {
    uint8_t opcode;
    cell c;
};

// Pages 1 and 2 list only their assigned cells; the rest run `what`.
constexpr prefixed page1[] = {
    {0x21, I(lbrn)}, {0x22, I(lbhi)}, {0x23, I(lbls)}, {0x24, I(lbcc)}, {0x25, I(lblo)},
    {0x26, I(lbne)}, {0x27, I(lbeq)}, {0x28, I(lbvc)}, {0x29, I(lbvs)}, {0x2A, I(lbpl)},
    {0x2B, I(lbmi)}, {0x2C, I(lbge)}, {0x2D, I(lblt)}, {0x2E, I(lbgt)}, {0x2F, I(lble)},
    {0x3F, I(swi2)},
    {0x83, M(cmpd, IMM)}, {0x93, M(cmpd, DIR)}, {0xA3, M(cmpd, IDX)}, {0xB3, M(cmpd, EXT)},
    {0x8C, M(cmpy, IMM)}, {0x9C, M(cmpy, DIR)}, {0xAC, M(cmpy, IDX)}, {0xBC, M(cmpy, EXT)},
    {0x8E, M(ldym, IMM)}, {0x9E, M(ldym, DIR)}, {0xAE, M(ldym, IDX)}, {0xBE, M(ldym, EXT)},
                          {0x9F, M(stym, DIR)}, {0xAF, M(stym, IDX)}, {0xBF, M(stym, EXT)},
    {0xCE, M(ldsm, IMM)}, {0xDE, M(ldsm, DIR)}, {0xEE, M(ldsm, IDX)}, {0xFE, M(ldsm, EXT)},
                          {0xDF, M(stsm, DIR)}, {0xEF, M(stsm, IDX)}, {0xFF, M(stsm, EXT)},
};

constexpr prefixed page2[] = {
    {0x3F, I(swi3)},
    {0x83, M(cmpu, IMM)}, {0x93, M(cmpu, DIR)}, {0xA3, M(cmpu, IDX)}, {0xB3, M(cmpu, EXT)},
    {0x8C, M(cmps, IMM)}, {0x9C, M(cmps, DIR)}, {0xAC, M(cmps, IDX)}, {0xBC, M(cmps, EXT)},
};

#undef M
#undef I

constexpr std::array<cell, 768> build_cells() {
    std::array<cell, 768> t{};
    for (int i = 0; i < 256; ++i) {
        t[i] = page0[i];
        t[MC6809_PAGE1 + i] = t[MC6809_PAGE2 + i] = cell{what, NONE};
    }
    for (const auto& p : page1) t[MC6809_PAGE1 + p.opcode] = p.c;
    for (const auto& p : page2) t[MC6809_PAGE2 + p.opcode] = p.c;
    return t;
}

constexpr std::array<cell, 768> cells = build_cells();
static_assert(cells.size() == mc6809_opcodes.size());

// Every handler built for an addressing mode sits in a cell of that mode, and
// `what` sits exactly in the cells the opcode map marks illegal.
constexpr bool cells_match_opcode_map() {
    for (int i = 0; i < 768; ++i) {
        const cell& c = cells[i];
        if (c.mode != NONE && c.mode != adr[i]) return false;
        bool special = i == 0x02 || i == 0x10 || i == 0x11;
        bool illegal = !mc6809_is_instruction(i) && !special;
        if ((c.fn == what) != illegal) return false;
    }
    return true;
}
static_assert(cells_match_opcode_map(), "handler table out of step with mc6809_opcodes");

// The decode step of one cell: PC past the instruction and the base cycles
// charged, then the handler. With the cell's length and cycles known at
// compile time these are two additions of constants, and the handler inlines.
template <int I>
void decoded(const uint8_t* op) {
    pc = (pc + taille[I]) & 0xFFFF;
    cpu_clock += cpu_cycles[I];
    cells[I].fn(op);
}

template <std::size_t... I>
constexpr std::array<handler, 768> decoded_cells(std::index_sequence<I...>) {
    return {decoded<int(I)>...};
}

// Runs the cell at index as if its first byte were the current opcode.
inline void run_cell(int index, const uint8_t* op) { code[index](op); }

// The prefix's own cell has length 0: the page-1 and page-2 lengths and
// cycle counts include it. The operand bytes follow the second opcode byte.
inline void run_prefixed(int page, const uint8_t* op) { run_cell(page + op[0], op + 1); }
void cd10(const uint8_t* op) { run_prefixed(MC6809_PAGE1, op); }
void cd11(const uint8_t* op) { run_prefixed(MC6809_PAGE2, op); }

// The replacement opcode runs as if it stood at the trap byte, with the
// operand bytes that follow the trap; the trap itself costs nothing.
void trap(const uint8_t* op) {
    // The operand bytes as fetched, whatever the callback writes in memory
    // or re-maps.
    if (op != fetch_buffer + 1)
        for (int i = 0; i < 4; ++i) fetch_buffer[i + 1] = op[i];
    MC6809_REGS r{getcc(), dp, ar, br, xr, yr, ur, sr, pc, full_clock(), cpu_timer};
    int opcode = bus.TrapCallback(&r) & 0xFF;
    setcc(r.cc);
    dp = r.dp;
    ar = r.ar;
    br = r.br;
    xr = r.xr;
    yr = r.yr;
    ur = r.ur;
    sr = r.sr;
    pc = r.pc - 1;
    run_cell(opcode, fetch_buffer + 1);
}

}  // namespace

void irq_entry() {
    stack_all_registers();
    cpu_clock += 7;
    ccrest |= CC_I;
    pc = bus.LoadWord(0xFFF8);
    if (interrupt_hook) interrupt_hook(0xFFF8);
}

constinit const std::array<handler, 768> code = decoded_cells(std::make_index_sequence<768>{});

}  // namespace mc6809_core
