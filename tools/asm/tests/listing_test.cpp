// The listing's cycles column and the symbol table of the listing and of --symbols.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/asm/tests/helpers.h"

namespace {

// Copies the caller's options and then overrides the origin and the listing flag, so a base that
// sets either one has no effect here. A failed assembly is recorded with EXPECT, so the result
// still comes back and the test goes on.
asm_result assemble_listed(const std::string& src, const asm_options& base = {}) {
    asm_options opt = base;
    opt.org = 0x2000;
    opt.listing = true;
    asm_result r = asm_AssembleText("t.asm", src, opt);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    return r;
}

// The source column follows the cycles column.
std::string cycles_of(const std::string& listing, const std::string& source) {
    // Columns count from 0: the cycles fill 22 to 26 and the source starts at 27. The size test
    // keeps both substr calls within the line. The first line with the same source wins, so a
    // source that appears twice can only be looked up once.
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) {
        if (l.size() > 27 && l.substr(27) == source) {
            std::string col = l.substr(22, 5);
            while (!col.empty() && col.back() == ' ') col.pop_back();
            return col;
        }
    }
    // An empty string is a valid answer for a line without cycles, such as FCB, so a missing line
    // needs a text of its own.
    return "line not found";
}

// All the sources are joined into one program and assembled once; each is then found again by its
// full text, leading blanks included. A new case must therefore differ from the others and must
// assemble along with them.
TEST(Listing, EachInstructionShowsItsCycles) {
    // A trailing + marks indexed forms whose post-byte adds cycles. PSHS shows its bare 5,
    // although the 6809 adds one cycle for each byte pushed.
    struct { const char* source; const char* cycles; } cases[] = {
        {"        NOP", "2"},
        {"        LDA <$20", "4"},      // direct
        {"        LDA $2000", "5"},     // extended
        {"        LDA #1", "2"},
        {"        LDA ,X", "4+"},       // the post-byte's cycles come on top
        {"        LDY #1", "4"},        // prefixed: the prefix's cycle is included
        {"        CMPS [,Y]", "7+"},
        {"        LBEQ *", "5"},
        {"        BSR *", "7"},
        {"        PSHS A,B", "5"},
        {"        TFR X,Y", "6"},
        {"        FCB 1,2", ""},
        {"here    EQU *", ""},
    };
    std::string src;
    for (const auto& c : cases) src += std::string(c.source) + "\n";
    asm_result r = assemble_listed(src);
    for (const auto& c : cases) EXPECT_EQ(cycles_of(r.listing, c.source), c.cycles) << c.source;
}

TEST(Listing, SymbolsGiveValueAndWhereTheyAreDefined) {
    std::string dir = scratch_dir("symbols");
    // The addresses follow from the sizes: LDA takes $3000-$3001, DECA $3002, BNE $3003, the
    // numeric label's BRA $3005, and the two @again lines $3007 and $3009. The blank line between
    // those two lets the name be used twice.
    write_text(dir + "/main.asm",
               "        INCLUDE defs.inc\n"
               "start   LDA #WIDTH\n"
               ".loop   DECA\n"
               "        BNE .loop\n"
               "1       BRA 1B\n"
               "\n"
               "@again  BRA @again\n"
               "\n"
               "@again  BRA @again\n"
               "n       SET 1\n"
               "n       SET n+1\n");
    write_text(dir + "/defs.inc", "WIDTH   EQU 40\n");
    asm_options opt;
    opt.org = 0x3000;
    opt.listing = true;
    // A define with an empty value gets the value 1, and the table gives -D as its place instead
    // of a file and line.
    opt.defines = {{"DEBUG", ""}};
    asm_result r = asm_AssembleFile(dir + "/main.asm", opt);
    ASSERT_TRUE(r.ok) << r.errors.front();
    const std::string m = dir + "/main.asm:";
    const std::string table = "@again      $3007  " + m + "7\n"
                              "@again      $3009  " + m + "9\n"
                              "DEBUG       $0001  -D\n"
                              "WIDTH       $0028  " + dir + "/defs.inc:1\n"
                              "n           $0002  " + m + "11\n"
                              "start       $3000  " + m + "2\n"
                              "start.loop  $3002  " + m + "3\n";
    EXPECT_EQ(asm_SymbolTable(r.symbols), table);
    EXPECT_NE(r.listing.find("\nSymbols:\n" + table), std::string::npos) << r.listing;
    // The table must also end the listing, with nothing after it.
    EXPECT_EQ(r.listing.substr(r.listing.size() - table.size()), table);
}

TEST(Listing, SymbolFileFromTheCommandLine) {
    std::string dir = scratch_dir("symfile");
    write_text(dir + "/p.asm", "        ORG $E000\nreset   BRA reset\nBUF     EQU $6000\n");
    std::string cmd = std::string("\"") + TO7_ASM + "\" \"" + dir + "/p.asm\" -o \"" + dir + "/p.bin\" --symbols \"" +
                      dir + "/p.sym\"";
    int status = std::system(cmd.c_str());
    // The exit status only has a meaning when the process ended normally, so this is asserted
    // before it is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(dir + "/p.sym");
    std::stringstream text;
    text << in.rdbuf();
    // The file holds the bare table without the listing's heading. The value column starts two
    // blanks after the longest name, here reset.
    EXPECT_EQ(text.str(), "BUF    $6000  " + dir + "/p.asm:3\nreset  $E000  " + dir + "/p.asm:2\n");
}

}  // namespace
