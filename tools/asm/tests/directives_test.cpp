// Directives, labels, expressions, files and the image layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/asm/tests/helpers.h"

namespace {

// Assembles small sources and compares the complete image, the listing or the exact error text, so
// a change in directives, labels, expressions or file lookup shows up as a byte or text
// difference. Most cases go through assemble_ok, where code starts at $1000; cases that need
// another origin, a fill, a size, defines or include folders fill in an asm_options and call
// asm_AssembleText or asm_AssembleFile. In those, ok is asserted before the image is read, because
// the remaining checks mean little after a failed assembly. The file-based cases first write their
// sources into a scratch folder with a name of its own.
TEST(Directives, DataDirectives) {
    // A byte operand may be signed or unsigned: $FF and -128 both fit, the latter stored as $80.
    EXPECT_EQ(assemble_ok(line("FCB 1,$FF,-128,'A',%101")), (bytes{1, 0xFF, 0x80, 0x41, 5}));
    // The star is the address where the statement starts, not where its own operand lands: it
    // yields $1000 although four bytes come before it.
    EXPECT_EQ(assemble_ok(line("FDB $1234,-1,*")), (bytes{0x12, 0x34, 0xFF, 0xFF, 0x10, 0x00}));
    // A semicolon inside the delimiters is text and starts no comment. After the closing delimiter
    // more operands may follow, numbers and further strings alike.
    EXPECT_EQ(assemble_ok(line("FCC \"Ab; c\",13,'x'")), (bytes{'A', 'b', ';', ' ', 'c', 13, 'x'}));
    EXPECT_EQ(assemble_ok(line("FCC 'it'")), (bytes{'i', 't'}));
    // The first character of the operand is the delimiter, so the comma between the slashes is
    // data and does not separate operands.
    EXPECT_EQ(assemble_ok(line("FCC /a,b/")), (bytes{'a', ',', 'b'}));
    EXPECT_EQ(assemble_ok(line("FILL $AA,3")), (bytes{0xAA, 0xAA, 0xAA}));
    // ISO-8859-1 text passes through byte for byte.
    EXPECT_EQ(assemble_ok(line("FCC \"\xE9\"")), (bytes{0xE9}));
}

TEST(Directives, RmbAndOrgLeaveGapsOfFill) {
    asm_options opt;
    opt.org = 0x2000;
    opt.fill = 0x55;
    // Both kinds of gap get the fill byte. RMB skips $2001-$2002, the second FCB lands at $2003,
    // and ORG skips $2004-$2005, so here is $2006 and the FDB stores 20 06.
    asm_result r = asm_AssembleText("t.asm",
                                    "        FCB 1\n"
                                    "        RMB 2\n"
                                    "        FCB 2\n"
                                    "        ORG $2006\n"
                                    "here    FCB 3\n"
                                    "        FDB here\n",
                                    opt);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image, (bytes{1, 0x55, 0x55, 2, 0x55, 0x55, 3, 0x20, 0x06}));
}

TEST(Directives, ImageStartsAtTheLowestAddressWithoutOrg) {
    // RAM labels below the code reserve space but put nothing in the image.
    asm_result r = asm_AssembleText("t.asm",
                                    "        ORG $6000\n"
                                    "var     RMB 2\n"
                                    "        ORG $E800\n"
                                    "        LDX var\n",
                                    asm_options{});
    ASSERT_TRUE(r.ok);
    // The base is the lowest address that holds a byte. Counting the RMB at $6000 as well would
    // put $8800 bytes of fill in front of the code.
    EXPECT_EQ(r.base, 0xE800);
    // The label keeps its address although it has no place in the image: LDX extended still reads
    // $6000.
    EXPECT_EQ(r.image, (bytes{0xBE, 0x60, 0x00}));
}

TEST(Directives, SizePadsTheImageExactly) {
    asm_options opt;
    opt.org = 0xE800;
    // 6144 is $1800, exactly the span $E800-$FFFF, so the FDB at $FFFE must end up in the last two
    // bytes, at index $17FE = 6142.
    opt.size = 6144;
    asm_result r = asm_AssembleText("t.asm", "        ORG $FFFE\n        FDB $E800\n", opt);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.image.size(), 6144u);
    // The fill option is left alone here, which makes this a check of the default fill, $FF.
    EXPECT_EQ(r.image[0], 0xFF);
    EXPECT_EQ(r.image[6142], 0xE8);
    EXPECT_EQ(r.image[6143], 0x00);
}

TEST(Directives, EquSetAndCommandLineDefines) {
    asm_options opt;
    opt.org = 0;
    // The value of a define is source text that goes through the expression parser: "$40" makes
    // BASE+1 come out as $41.
    opt.defines = {{"BASE", "$40"}, {"FLAG", ""}};
    asm_result r = asm_AssembleText("t.asm",
                                    "n       SET 1\n"
                                    "        FCB n\n"
                                    "n       SET n+1\n"
                                    "        FCB n,BASE+1,FLAG\n"
                                    "k       EQU *+2\n"
                                    "        FCB k\n",
                                    opt);
    ASSERT_TRUE(r.ok) << r.errors.front();
    // SET may rebind a name, and each FCB sees the value current at its line, hence 1 and then 2.
    // Four bytes have been emitted when k is defined, so the star is 4 and k is 6.
    EXPECT_EQ(r.image, (bytes{1, 2, 0x41, 1, 6}));
}

TEST(Directives, LocalLabelsAreScopedBetweenGlobalLabels) {
    // The name .loop appears twice without a clash because each one belongs to the global label
    // before it. From outside its scope it is reached as first.loop: the last BRA ends at $100A
    // and the target is $1001, an offset of -9 or $F7.
    bytes img = assemble_ok(
        "first   NOP\n"
        ".loop   BRA .loop\n"
        "@x      BRA @x\n"
        "second  NOP\n"
        ".loop   BRA .loop\n"
        "        BRA first.loop\n");
    EXPECT_EQ(img, (bytes{0x12, 0x20, 0xFE, 0x20, 0xFE, 0x12, 0x20, 0xFE, 0x20, 0xF7}));
}

TEST(Directives, EquDoesNotOpenANewLocalScope) {
    // If K opened a scope, .l would belong to K and start.l would be undefined. A constant may
    // therefore stand between a global label and its locals.
    bytes img = assemble_ok(
        "start   NOP\n"
        "K       EQU 3\n"
        ".l      BRA start.l\n");
    EXPECT_EQ(img, (bytes{0x12, 0x20, 0xFE}));
}

TEST(Directives, LabelForms) {
    // Column-1 labels with or without colon, indented labels with colon; a
    // name in column 1 is a label even when spelt like an operation.
    bytes img = assemble_ok(
        "a: NOP\n"
        "b NOP\n"
        "   c: NOP\n"
        "NOP NOP\n"
        "END FDB a,b,c,NOP,END\n"
        "* comment\n"
        "   * indented comment\n"
        "\n"
        "   ; comment\n"
        "  END\n"
        "   garbage after END is not read\n");
    // The FDB lists the addresses of all five labels, one byte apart, which proves that NOP and
    // END in column 1 became labels. Only the indented END stops the reading, so the garbage after
    // it raises no error.
    EXPECT_EQ(img, (bytes{0x12, 0x12, 0x12, 0x12, 0x10, 0x00, 0x10, 0x01, 0x10, 0x02, 0x10, 0x03, 0x10, 0x04}));
}

TEST(Directives, Expressions) {
    // Precedence is that of C, and some rows tell it apart from other orders: 1+2<<1 is 6 and not
    // 5, 1|2==2 is 1 and not 0, 5&&1|2 is 1 and not 3. Position decides the meaning of two
    // characters: a percent sign after an operand is modulo, before digits it marks binary; a star
    // where an operand is expected is the current address.
    struct { const char* expr; int value; } cases[] = {
        {"1+2*3", 7}, {"(1+2)*3", 9}, {"7/2", 3}, {"7%3", 1}, {"-7/2", -3},
        {"$F0|$0F", 0xFF}, {"$FF&$0F", 0x0F}, {"$FF^$0F", 0xF0}, {"~0&$FF", 0xFF},
        {"1<<4", 16}, {"$80>>3", 16}, {"1+2<<1", 6}, {"6&3|8", 10}, {"%1010", 10},
        {"'A'+1", 0x42}, {"'a", 0x61}, {"$1234>>8", 0x12}, {"-(-3)", 3}, {"0x1F", 31},
        {"*-$1000", 0}, {"2*-1", -2}, {"(1+1)*2", 4},
        {"3>2", 1}, {"3<2", 0}, {"2<=2", 1}, {"2>=3", 0}, {"1==1", 1}, {"1!=1", 0}, {"!0", 1},
        {"1&&0", 0}, {"1||0", 1}, {"1<<2<5", 1}, {"1|2==2", 1}, {"6&3==3", 0}, {"5&&1|2", 1},
    };
    for (const auto& c : cases) {
        bytes img = assemble_ok(line(std::string("FDB ") + c.expr));
        // This must stop the test on a wrong size, since the next statement indexes both bytes.
        ASSERT_EQ(img.size(), 2u) << c.expr;
        // FDB stores the high byte first. The cast to 16 signed bits lets negative results compare
        // directly: -7/2 gives FF FD, which reads back as -3, so division truncates toward zero.
        EXPECT_EQ(static_cast<int16_t>(img[0] << 8 | img[1]), c.value) << c.expr;
    }
}

TEST(Directives, IncludeAndIncludebinAreRelativeToTheIncludingFile) {
    std::string dir = scratch_dir("include");
    std::filesystem::create_directories(dir + "/sub");
    write_text(dir + "/main.asm",
               "        FCB 1\n"
               "        INCLUDE \"sub/part.inc\"\n"
               "        FCB 4\n"
               "        FDB value\n");
    // The binary is named without a folder and exists only in sub, so it is found only when the
    // lookup starts from part.inc's folder and not from main.asm's.
    write_text(dir + "/sub/part.inc",
               "value   EQU $55AA\n"
               "        FCB 2\n"
               "        INCLUDEBIN data.bin\n");
    // The explicit length is needed because the data contains a zero byte, at which a plain C
    // string would end after one character.
    write_text(dir + "/sub/data.bin", std::string("\x03\x00\xFF", 3));
    asm_options opt;
    opt.listing = true;
    asm_result r = asm_AssembleFile(dir + "/main.asm", opt);
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.image, (bytes{1, 2, 3, 0, 0xFF, 4, 0x55, 0xAA}));
    // The binary counts as a file too, next to the main source and the include.
    EXPECT_EQ(r.files.size(), 3u);
}

TEST(Directives, ListingShowsAddressBytesAndSource) {
    asm_options opt;
    opt.org = 0xE800;
    opt.listing = true;
    asm_result r = asm_AssembleText("t.asm",
                                    "* monitor\n"
                                    "start   LDX #$1234 ; comment\n"
                                    "K       EQU $42\n"
                                    "        FCC \"ABCDEFG\"\n",
                                    opt);
    ASSERT_TRUE(r.ok);
    // An EQU line shows its value after an equals sign instead of an address. Data runs to five
    // bytes a row, so the seven of FCC continue at $E803+5 = $E808. Symbols are ordered by name
    // and not by definition: K comes before start.
    EXPECT_EQ(r.listing,
              "                           * monitor\n"
              "E800  8E 12 34        3    start   LDX #$1234 ; comment\n"
              "=0042                      K       EQU $42\n"
              "E803  41 42 43 44 45               FCC \"ABCDEFG\"\n"
              "E808  46 47\n"
              "\n"
              "Symbols:\n"
              "K      $0042  t.asm:3\n"
              "start  $E800  t.asm:2\n");
}

}  // namespace

namespace {

TEST(Directives, CommonDataAndSpaceDirectives) {
    // FCS marks the end of its text by setting bit 7 of the last character, while FCN adds one
    // zero after its whole operand list, here behind the 13. ALIGN pads only as far as needed:
    // from $1001 to a multiple of 4 takes three bytes, from $1000 none, and without a second
    // operand the padding is $FF. The title and listing directives emit nothing.
    struct { const char* source; bytes expected; } cases[] = {
        {"        FCS \"AB\"\n", {'A', 'B' | 0x80}},
        {"        FCS /OK/\n", {'O', 'K' | 0x80}},
        {"        FCN \"AB\",13\n", {'A', 'B', 13, 0}},
        {"        FQB $12345678,-1\n", {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"        ZMB 3\n", {0, 0, 0}},
        {"        RZB 2,$AA\n", {0xAA, 0xAA}},
        {"        BSZ 1\n", {0}},
        {"        FCB 1\n        ALIGN 4,$EE\n        FCB 2\n", {1, 0xEE, 0xEE, 0xEE, 2}},
        {"        ALIGN 4,$EE\n        FCB 2\n", {2}},
        {"        FCB 1\n        ALIGN 2\n        FCB 2\n", {1, 0xFF, 2}},
        {"K       = $42\n        FCB K\n", {0x42}},
        {"        NAM demo\n        TTL The demo, page one\n        OPT l,c\n        PAGE\n        SPC 2\n"
         "        FCB 9\n", {9}},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_ok(c.source), c.expected) << c.source;
}

TEST(Directives, EndRecordsTheStartAndChecksItsOperand) {
    asm_options opt;
    opt.org = 0x1000;
    asm_result r = asm_AssembleText("t.asm", "        NOP\nentry   RTS\n        END entry\n", opt);
    ASSERT_TRUE(r.ok);
    // The operand of END is evaluated as an address: NOP takes $1000, so entry is $1001.
    EXPECT_EQ(r.start, 0x1001);
    auto errors = assemble_errors("        NOP\n        END nowhere\n", opt);
    ASSERT_EQ(errors.size(), 1u);
    // Columns count from 1: eight blanks and "END " put the operand at column 13.
    EXPECT_EQ(errors[0], "test.asm:2: undefined label nowhere (column 13: nowhere)");
}

TEST(Directives, UseAndTheIncludeSearchPath) {
    // The including file's folder first, then each -I folder in order.
    std::string dir = scratch_dir("search");
    std::filesystem::create_directories(dir + "/src");
    std::filesystem::create_directories(dir + "/lib1");
    std::filesystem::create_directories(dir + "/lib2");
    // USE works like INCLUDE here. hw.inc exists only in the two library folders, so PORT shows
    // which is tried first; local.inc also lies in lib2, so LOCAL shows that the source's own
    // folder wins.
    write_text(dir + "/src/main.asm", "        USE hw.inc\n        INCLUDE local.inc\n        FCB PORT,LOCAL\n");
    write_text(dir + "/src/local.inc", "LOCAL   EQU 7\n");
    write_text(dir + "/lib1/hw.inc", "PORT    EQU 1\n");
    write_text(dir + "/lib2/hw.inc", "PORT    EQU 2\n");
    write_text(dir + "/lib2/local.inc", "LOCAL   EQU 8\n");
    asm_options opt;
    opt.include_dirs = {dir + "/lib1", dir + "/lib2"};
    asm_result r = asm_AssembleFile(dir + "/src/main.asm", opt);
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.image, (bytes{1, 7}));
    // Without library folders hw.inc cannot be found any more, although local.inc still could.
    opt.include_dirs.clear();
    r = asm_AssembleFile(dir + "/src/main.asm", opt);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.errors.front().find("cannot open"), std::string::npos);
}

}  // namespace

namespace {

TEST(Directives, AtLocalLabelsLiveUntilABlankLineOrAGlobalLabel) {
    bytes img = assemble_ok(
        "first   NOP\n"
        "@loop   BRA @loop\n"
        "        BRA @loop\n"
        "\n"
        "@loop   BRA @loop\n"       // a new block after the blank line
        "second  NOP\n"
        "@loop   BRA @loop\n");
    // In the first block the second BRA sits at $1003 and ends at $1005, so reaching $1001 takes
    // -4, or $FC. The other branches target themselves with $FE, each to the @loop of its own
    // block.
    EXPECT_EQ(img, (bytes{0x12, 0x20, 0xFE, 0x20, 0xFC, 0x20, 0xFE, 0x12, 0x20, 0xFE}));
    auto errors = assemble_errors("a       NOP\n@x      NOP\n\n        BRA @x\n");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "test.asm:4: undefined label @x (column 13: @x)");
}

TEST(Directives, NumericLocalLabelsBackwardAndForward) {
    // A number can label many lines. nB means the nearest such label at or before the line, its
    // own included, and nF the nearest after it. 11B, with two digits, is a binary number instead.
    bytes img = assemble_ok(
        "1       LDA ,X+\n"         // $1000
        "        BNE 1B\n"          // $1002 -> $1000
        "        BEQ 1F\n"          // $1004 -> $1006
        "1       BRA 1B\n"          // $1006 -> itself
        "1       BRA 1B\n"          // $1008 -> itself
        "        FDB 1B,2F,11B\n"   // $100A: $1008, $1010 and binary 3
        "2       NOP\n");           // $1010
    EXPECT_EQ(img, (bytes{0xA6, 0x80, 0x26, 0xFC, 0x27, 0x00, 0x20, 0xFE, 0x20, 0xFE,
                          0x10, 0x08, 0x10, 0x10, 0x00, 0x03, 0x12}));
    auto errors = assemble_errors("        BRA 3F\n3       NOP\n        BRA 3F\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "test.asm:3: undefined label 3F (column 13: 3F)");
    errors = assemble_errors("100     NOP\n4       EQU 1\n");
    // Both errors come back from one run, so the first does not end the assembly.
    EXPECT_EQ(errors, (std::vector<std::string>{"test.asm:1: bad label 100 (column 1: 100)",
                                                "test.asm:2: a numeric label names an address (column 1: 4)"}));
}

}  // namespace
