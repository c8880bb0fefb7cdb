/*
 * Wraps the assembler for the tests: each wrapper fills an asm_options, assembles the text as
 * test.asm and returns the image or the errors. The checks use EXPECT rather than ASSERT, which
 * cannot be used in functions that return a value, so a caller still receives a result after a
 * failure. The file helpers work in binary, so line ends and control bytes reach the assembler as
 * written.
 */
#include "tools/asm/tests/helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include "machine/tests/folder.h"

bytes assemble_ok(const std::string& src, int org, bool optimise) {
    asm_options opt;
    opt.org = org;
    opt.optimise = optimise;
    asm_result r = asm_AssembleText("test.asm", src, opt);
    EXPECT_TRUE(r.ok) << src << "\n" << (r.errors.empty() ? "" : r.errors.front());
    return r.image;
}

std::vector<std::string> assemble_errors(const std::string& src, const asm_options& opt) {
    asm_result r = asm_AssembleText("test.asm", src, opt);
    EXPECT_FALSE(r.ok) << src;
    // A failed run must not hand out a partial image.
    EXPECT_TRUE(r.image.empty());
    return r.errors;
}

asm_result run_as(asm_syntax syntax, const std::string& src, int org) {
    asm_options opt;
    opt.syntax = syntax;
    opt.org = org;
    return asm_AssembleText("test.asm", src, opt);
}

bytes as_ok(asm_syntax syntax, const std::string& src, int org) {
    asm_result r = run_as(syntax, src, org);
    EXPECT_TRUE(r.ok) << src << "\n" << (r.errors.empty() ? "" : r.errors.front());
    return r.image;
}

std::string first_error(asm_syntax syntax, const std::string& src) {
    asm_result r = run_as(syntax, src);
    EXPECT_FALSE(r.ok) << src;
    return r.errors.empty() ? "" : r.errors.front();
}

std::string line(const std::string& text) { return "        " + text + "\n"; }

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same folder, emptied again, so two tests should not share a name.
std::string scratch_dir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("to7asm_" + name + "_" + std::to_string(::getpid()));
    test_folder::remove_tree(dir.string());
    std::filesystem::create_directories(dir);
    return dir.string();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
