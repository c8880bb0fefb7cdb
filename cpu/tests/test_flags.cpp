// Results and condition codes of the arithmetic, logic and shift families.
#include <gtest/gtest.h>

#include "runner.h"

namespace {

// Runs short instruction sequences on the test bus from chosen registers and flags, then compares
// registers, the whole condition code byte, PC and cycles with expected values. Tables hold most
// of the cases: one for A, B and D, one for X, one for branch conditions and one for subroutine
// calls. Tests reset the bus before they run code and read the registers back afterwards, so rows
// do not depend on each other. The flag bits below are the ones the tables combine into incoming
// and expected values.
constexpr int H = 0x20, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

// One instruction, or a short sequence, with the state before and after it. Rows also fill in the
// registers the code should leave alone, so an unwanted write fails as well.
struct FlagCase {
    const char* name;
    std::vector<int> code;
    // For the D instructions A is the high byte and B the low one: ADDD #1 to $00FF has a=0x00,
    // b=0xFF and ends with a=0x01, b=0x00.
    int a, b, cc;           // before
    int a_out, b_out, cc_out;
    // Total over all steps, so a row of ADDA and DAA expects 2 + 2 = 4.
    int cycles;
    // Raised to 2 by DAA rows that need the flags of a real addition first: $28 + $19 gives $41
    // with H set, which DAA corrects by 6 to $47.
    unsigned steps = 1;
};

// Expected values are the MC6809's documented results for these operands.
const FlagCase cases[] = {
    {"CMPA #$80 with A=0 overflows and borrows", {0x81, 0x80}, 0x00, 0, 0, 0x00, 0, N | V | C, 2},
    {"CMPA equal", {0x81, 0x42}, 0x42, 0, N | C, 0x42, 0, Z, 2},
    {"SUBA #$80 from $7F", {0x80, 0x80}, 0x7F, 0, 0, 0xFF, 0, N | V | C, 2},
    {"SUBA leaves H", {0x80, 0x01}, 0x10, 0, H, 0x0F, 0, H, 2},
    {"SBCA #0 from $80 with carry", {0x82, 0x00}, 0x80, 0, C, 0x7F, 0, V, 2},
    {"SBCA borrow through zero", {0x82, 0x00}, 0x00, 0, C, 0xFF, 0, N | C, 2},
    {"ADDA #1 to $0F half-carries", {0x8B, 0x01}, 0x0F, 0, 0, 0x10, 0, H, 2},
    {"ADDA signed overflow", {0x8B, 0x01}, 0x7F, 0, 0, 0x80, 0, H | N | V, 2},
    {"ADDA carry to zero", {0x8B, 0x01}, 0xFF, 0, 0, 0x00, 0, H | Z | C, 2},
    {"ADCA #$0F to 1 with carry: H folds the carry", {0x89, 0x0F}, 0x01, 0, C, 0x11, 0, 0, 2},
    {"ADCB #$7F to 0 with carry: the folded nibble wraps, H stays 0", {0xC9, 0x7F}, 0, 0x00, C, 0, 0x80, N | V, 2},
    {"ANDA to zero keeps C, clears V", {0x84, 0x0F}, 0xF0, 0, V | C, 0x00, 0, Z | C, 2},
    {"BITA leaves A", {0x85, 0x80}, 0x81, 0, V, 0x81, 0, N, 2},
    {"EORA", {0x88, 0xFF}, 0x0F, 0, 0, 0xF0, 0, N, 2},
    {"ORB", {0xCA, 0x00}, 0, 0x00, N | V, 0, 0x00, Z, 2},
    {"LDA #$80 keeps C", {0x86, 0x80}, 0, 0, C | V | Z, 0x80, 0, N | C, 2},
    {"NEGA $80", {0x40}, 0x80, 0, 0, 0x80, 0, N | V | C, 2},
    {"NEGA 0", {0x40}, 0x00, 0, N | V | C, 0x00, 0, Z, 2},
    {"NEGB 1", {0x50}, 0, 0x01, 0, 0, 0xFF, N | C, 2},
    {"COMA", {0x43}, 0x00, 0, V, 0xFF, 0, N | C, 2},
    {"LSRA to zero", {0x44}, 0x01, 0, N, 0x00, 0, Z | C, 2},
    {"LSRA keeps V", {0x44}, 0x80, 0, V, 0x40, 0, V, 2},
    {"RORA brings C into bit 7", {0x46}, 0x01, 0, C, 0x80, 0, N | C, 2},
    {"ASRA keeps the sign", {0x47}, 0x81, 0, 0, 0xC0, 0, N | C, 2},
    {"ASLA $40 overflows", {0x48}, 0x40, 0, 0, 0x80, 0, N | V, 2},
    {"ASLB $C0 keeps the sign", {0x58}, 0, 0xC0, 0, 0, 0x80, N | C, 2},
    {"ROLA $80 without carry", {0x49}, 0x80, 0, 0, 0x00, 0, Z | V | C, 2},
    {"ROLA takes C into bit 0", {0x49}, 0x01, 0, C, 0x03, 0, 0, 2},
    {"DECA $80 overflows, keeps C", {0x4A}, 0x80, 0, C, 0x7F, 0, V | C, 2},
    {"DECA 0 wraps, no C", {0x4A}, 0x00, 0, 0, 0xFF, 0, N, 2},
    {"INCA $7F overflows", {0x4C}, 0x7F, 0, 0, 0x80, 0, N | V, 2},
    {"INCB $FF wraps, keeps C", {0x5C}, 0, 0xFF, C, 0, 0x00, Z | C, 2},
    {"TSTA clears V, keeps C", {0x4D}, 0x80, 0, V | C, 0x80, 0, N | C, 2},
    {"CLRB", {0x5F}, 0, 0x55, N | V | C | H, 0, 0x00, Z | H, 2},
    {"DAA after $28+$19", {0x8B, 0x19, 0x19}, 0x28, 0, 0, 0x47, 0, H, 4, 2},
    {"DAA after $99+$99", {0x8B, 0x99, 0x19}, 0x99, 0, 0, 0x98, 0, H | N | V | C, 4, 2},
    {"DAA with C and A >= $9A wraps C away", {0x19}, 0x9A, 0, C, 0x00, 0, Z, 2},
    {"MUL $0C x $64", {0x3D}, 0x0C, 0x64, 0, 0x04, 0xB0, C, 11},
    {"MUL by zero keeps N and V", {0x3D}, 0x00, 0x64, N | V | C, 0x00, 0x00, N | V | Z, 11},
    {"SEX negative", {0x1D}, 0, 0x80, V | C, 0xFF, 0x80, N | V | C, 2},
    {"SEX zero", {0x1D}, 0x12, 0x00, N, 0x00, 0x00, Z, 2},
    {"ORCC", {0x1A, 0x50}, 0, 0, C, 0, 0, 0x50 | C, 3},
    {"ANDCC", {0x1C, 0xFE}, 0, 0, 0xFF, 0, 0, 0xFE, 3},
    {"SUBD #1 from 0", {0x83, 0x00, 0x01}, 0x00, 0x00, 0, 0xFF, 0xFF, N | C, 4},
    {"SUBD to zero", {0x83, 0x12, 0x34}, 0x12, 0x34, N | C, 0x00, 0x00, Z, 4},
    {"SUBD 16-bit overflow", {0x83, 0x00, 0x01}, 0x80, 0x00, 0, 0x7F, 0xFF, V, 4},
    {"ADDD carry and overflow to zero", {0xC3, 0x80, 0x00}, 0x80, 0x00, 0, 0x00, 0x00, Z | V | C, 4},
    {"ADDD low-byte carry", {0xC3, 0x00, 0x01}, 0x00, 0xFF, H, 0x01, 0x00, H, 4},
    {"CMPD unsigned lower", {0x10, 0x83, 0x80, 0x00}, 0x7F, 0xFF, 0, 0x7F, 0xFF, N | V | C, 5},
    {"LDD #0 keeps C", {0xCC, 0x00, 0x00}, 0x12, 0x34, C | N, 0x00, 0x00, Z | C, 3},
    {"LDD low byte only", {0xCC, 0x00, 0x01}, 0, 0, Z, 0x00, 0x01, 0, 3},
};

// Adds nothing to the base; it gives the parameterized test a fixture name, so every row becomes a
// test of its own.
class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, ResultAndConditionCodes) {
    const FlagCase& c = GetParam();
    // The generated test names carry just an index, so the trace is what tells the reader which
    // case failed.
    SCOPED_TRACE(c.name);
    testbus::reset();
    int cycles = testbus::run(c.code, {.a = c.a, .b = c.b, .cc = c.cc}, c.steps);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.ar, c.a_out);
    EXPECT_EQ(r.br, c.b_out);
    // Compares the full byte, so flags that the instruction must not touch are checked along with
    // those it sets. SUBA #1 from $10 with H set, for example, must end with H still set.
    EXPECT_EQ(r.cc, c.cc_out);
    EXPECT_EQ(cycles, c.cycles);
}

// GoogleTest accepts only letters, digits and underscores in these names, while the row names hold
// blanks, $ and #. Inserting a row renumbers those after it.
std::string case_name(const ::testing::TestParamInfo<FlagCase>& p) {
    return "case" + std::to_string(p.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Flags, ::testing::ValuesIn(cases), case_name);

// 16-bit loads, compares and LEA on the index registers.
struct WordCase {
    const char* name;
    std::vector<int> code;
    // X before the instruction and the flags that come in; the latter are often the opposite of
    // what is expected, so a stale flag shows.
    int x, cc;
    int x_out, cc_out;
};

// Z must cover all 16 bits: $0100 has a zero low byte and still clears it. LEAX with post-byte $1F
// adds a five-bit offset of -1, so 1 becomes 0 and Z is set, while N, V and C stay as they came
// in.
const WordCase word_cases[] = {
    {"LDX #0 sets Z, keeps C", {0x8E, 0x00, 0x00}, 0x1234, C | V | N, 0x0000, Z | C},
    {"LDX #$8000 sets N", {0x8E, 0x80, 0x00}, 0, V, 0x8000, N},
    {"LDX #$0100: Z only when both bytes are zero", {0x8E, 0x01, 0x00}, 0, Z, 0x0100, 0},
    {"CMPX equal", {0x8C, 0x12, 0x34}, 0x1234, N | C, 0x1234, Z},
    {"CMPX $8000 - 1 overflows", {0x8C, 0x00, 0x01}, 0x8000, 0, 0x8000, V},
    {"CMPX borrow", {0x8C, 0x00, 0x02}, 0x0001, 0, 0x0001, N | C},
    {"LEAX -1,X to zero sets Z only", {0x30, 0x1F}, 0x0001, N | V | C, 0x0000, N | Z | V | C},
    {"LEAX nonzero clears Z", {0x30, 0x01}, 0x00FF, Z, 0x0100, 0},
};

TEST(WordFlags, LoadsComparesAndLea) {
    for (const auto& c : word_cases) {
        SCOPED_TRACE(c.name);
        testbus::reset();
        testbus::run(c.code, {.x = c.x, .cc = c.cc});
        MC6809_REGS r = testbus::get();
        EXPECT_EQ(r.xr, c.x_out);
        EXPECT_EQ(r.cc, c.cc_out);
    }
}

// The result is zero on purpose, because that is where an instruction that did set Z, as LEAX
// does, would give itself away.
TEST(WordFlags, LeasAndLeauChangeNoFlag) {
    for (int opcode : {0x32, 0x33}) {
        testbus::reset();
        testbus::run({opcode, 0x7F}, {.u = 1, .s = 1, .cc = N | V});  // -1,S / -1,U
        MC6809_REGS r = testbus::get();
        // Opcode $32 loads S and $33 loads U, so each pass looks at the register its opcode
        // writes.
        EXPECT_EQ(opcode == 0x32 ? r.sr : r.ur, 0);
        EXPECT_EQ(r.cc, N | V);
    }
}

// Every condition of the short and long branches, on flag sets picked so each
// row separates the condition from its neighbours.
struct BranchCase {
    int opcode;  // page-0 short branch; the long form is $10 + same opcode
    int cc;
    bool taken;
};

// The signed conditions compare N with V: BGE is taken when both are clear or both set and not
// when just one is. BGT also needs Z clear, and BLE is its opposite. The unsigned BHI and BLS look
// at C and Z instead.
const BranchCase branch_cases[] = {
    {0x20, 0, true},  {0x21, 0xFF, false},
    {0x22, 0, true},  {0x22, C, false},    {0x22, Z, false},
    {0x23, 0, false}, {0x23, C, true},     {0x23, Z, true},
    {0x24, Z, true},  {0x24, C, false},
    {0x25, C, true},  {0x25, Z, false},
    {0x26, C, true},  {0x26, Z, false},
    {0x27, Z, true},  {0x27, N, false},
    {0x28, N, true},  {0x28, V, false},
    {0x29, V, true},  {0x29, C, false},
    {0x2A, V, true},  {0x2A, N, false},
    {0x2B, N, true},  {0x2B, Z, false},
    {0x2C, 0, true},  {0x2C, N | V, true}, {0x2C, N, false}, {0x2C, V, false},
    {0x2D, N, true},  {0x2D, V, true},     {0x2D, N | V, false}, {0x2D, 0, false},
    {0x2E, 0, true},  {0x2E, N | V, true}, {0x2E, Z, false},  {0x2E, N, false},
    {0x2F, Z, true},  {0x2F, V, true},     {0x2F, N | V, false}, {0x2F, C, false},
};

TEST(Branches, ConditionsShortAndLong) {
    for (const auto& c : branch_cases) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << c.opcode << " cc " << c.cc);
        testbus::reset();
        // A short branch costs 3 cycles whether or not it is taken. The offset counts from the
        // next instruction: 0x1002 + 0x10 = 0x1012.
        EXPECT_EQ(testbus::run({c.opcode, 0x10}, {.cc = c.cc}), 3);
        EXPECT_EQ(testbus::get().pc, c.taken ? 0x1012 : 0x1002);
        if (c.opcode == 0x20) continue;  // no long BRA on page 1
        testbus::reset();
        int cycles = testbus::run({0x10, c.opcode, 0x01, 0x00}, {.cc = c.cc});
        // A long conditional branch pays one extra cycle when taken. It is four bytes long, so the
        // target is 0x1004 + 0x100 = 0x1104.
        EXPECT_EQ(cycles, c.taken ? 6 : 5);
        EXPECT_EQ(testbus::get().pc, c.taken ? 0x1104 : 0x1004);
    }
}

// 0 - (-128) does not fit in a signed byte, so CMPA leaves both N and V set. BGE must still see 0
// as the greater and jump to 0x1004 + 2, while BLT falls through; a branch that looked at N alone
// would get both wrong.
TEST(Branches, CmpaThenSignedBranches) {
    testbus::reset();
    testbus::run({0x81, 0x80, 0x2C, 0x02}, {.a = 0}, 2);  // CMPA #$80; BGE +2
    EXPECT_EQ(testbus::get().pc, 0x1006);
    testbus::reset();
    testbus::run({0x81, 0x80, 0x2D, 0x02}, {.a = 0}, 2);  // BLT
    EXPECT_EQ(testbus::get().pc, 0x1004);
}

TEST(Branches, OffsetsWrapAndLoop) {
    testbus::reset();
    // The offset $FE is -2, which cancels the two bytes of the branch, so three steps at 3 cycles
    // each end where they began.
    EXPECT_EQ(testbus::run({0x26, 0xFE}, {}, 3), 9);  // BNE * with Z clear
    EXPECT_EQ(testbus::get().pc, 0x1000);
    testbus::reset();
    // The branch fills the last two bytes of memory. PC wraps to 0 after the offset is read, and
    // adding 2 gives 0x0002.
    testbus::memory[0xFFFE] = 0x20;
    testbus::memory[0xFFFF] = 0x02;
    // The code list is empty because the branch is already in memory; .pc makes the run start
    // there.
    testbus::run({}, {.pc = 0xFFFE});
    EXPECT_EQ(testbus::get().pc, 0x0002);
    testbus::reset();
    testbus::run({0x16, 0x80, 0x00}, {});  // LBRA -32768
    // 0x1003 - 0x8000 is negative, and masking it to 16 bits gives 0x9003.
    EXPECT_EQ(testbus::get().pc, (0x1003 - 0x8000) & 0xFFFF);
}

// LBRA has a one-byte opcode and a flat cost of 5. LBRN sits behind the $10 prefix, so PC just
// moves past its four bytes to 0x1004 at the cost of a long branch not taken.
TEST(Branches, LbraCostsFiveAndLbrnNeverBranches) {
    testbus::reset();
    EXPECT_EQ(testbus::run({0x16, 0x00, 0x10}, {}), 5);
    EXPECT_EQ(testbus::get().pc, 0x1013);
    testbus::reset();
    EXPECT_EQ(testbus::run({0x10, 0x21, 0x00, 0x10}, {}), 5);
    EXPECT_EQ(testbus::get().pc, 0x1004);
}

TEST(Branches, SubroutineCallsPushTheReturnAddress) {
    struct Call {
        std::vector<int> code;
        // ret is the address just after the call, so it depends on the length of the form: 0x1002
        // for two bytes, 0x1003 for three.
        int target, ret, cycles;
    };
    const Call calls[] = {
        {{0x8D, 0x10}, 0x1012, 0x1002, 7},              // BSR
        {{0x17, 0x01, 0x00}, 0x1103, 0x1003, 9},        // LBSR
        {{0xBD, 0x20, 0x00}, 0x2000, 0x1003, 8},        // JSR >$2000
        {{0x9D, 0x40}, 0x3040, 0x1002, 7},              // JSR <$40 with DP=$30
        {{0xAD, 0x84}, 0x5555, 0x1002, 7},              // JSR ,X
    };
    for (const auto& c : calls) {
        testbus::reset();
        // One set of registers serves all rows: DP gives the high byte of the direct target, $30
        // and $40 making 0x3040, and X is the indexed target itself.
        EXPECT_EQ(testbus::run(c.code, {.dp = 0x30, .x = 0x5555, .s = 0x0800}), c.cycles);
        MC6809_REGS r = testbus::get();
        EXPECT_EQ(r.pc, c.target);
        EXPECT_EQ(r.sr, 0x07FE);
        // The push lowers S by two from 0x0800 and leaves the return address at the new S, high
        // byte at the lower address.
        EXPECT_EQ(testbus::peek_word(0x07FE), c.ret);
    }
    testbus::reset();
    // Places a return address by hand instead of calling first, so RTS is checked on its own. It
    // must read $12 as the high byte and leave S two higher, at 0x0800.
    testbus::poke(0x07FE, {0x12, 0x34});
    EXPECT_EQ(testbus::run({0x39}, {.s = 0x07FE}), 5);  // RTS
    EXPECT_EQ(testbus::get().pc, 0x1234);
    EXPECT_EQ(testbus::get().sr, 0x0800);
}

}  // namespace
