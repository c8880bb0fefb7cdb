// Helpers shared by the assembler tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/asm/asm.h"

using bytes = std::vector<uint8_t>;

// Assembles `src` at --org `org` and returns the image; fails the test on errors.
// `optimise` false is --no-optimise: the first pass decides every size.
bytes assemble_ok(const std::string& src, int org = 0x1000, bool optimise = true);
// Assembles `src`, expecting errors; returns them.
std::vector<std::string> assemble_errors(const std::string& src, const asm_options& opt = {});
// Assembles `src` in the convention `syntax` (org -1: from the lowest address assembled).
asm_result run_as(asm_syntax syntax, const std::string& src, int org = -1);
// The same, failing the test on errors: the image.
bytes as_ok(asm_syntax syntax, const std::string& src, int org = 0x1000);
// The same, expecting errors: the first.
std::string first_error(asm_syntax syntax, const std::string& src);
// Source of one instruction, indented.
std::string line(const std::string& text);
// A fresh scratch folder for files the test writes.
std::string scratch_dir(const std::string& name);
void write_text(const std::string& path, const std::string& text);
bytes read_file(const std::string& path);
