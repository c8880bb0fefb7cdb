// The files one run writes (image, listing, symbols, dependencies), replaced
// all together or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct asm_staged_file {
    std::string destination;  // the file to replace, links followed
    std::string temporary;    // beside it, made by mkstemp
};

// Each file is written to a temporary file of its own beside its destination;
// commit renames them all over their destinations. Whatever was not committed
// is removed when the record goes, so a failed run leaves the old files.
class asm_outputs {
public:
    asm_outputs() = default;
    asm_outputs(const asm_outputs&) = delete;
    asm_outputs& operator=(const asm_outputs&) = delete;
    ~asm_outputs();

    // False, with `error` set, when the file cannot be staged.
    bool stage(const std::string& path, const void* data, size_t size, std::string& error);
    bool commit(std::string& error);

private:
    std::vector<asm_staged_file> files_;
};

// Where a write to `path` lands: symbolic links followed to their target.
std::string asm_output_destination(const std::string& path);
// "": `path` may be written (missing or a regular file); else why not.
std::string asm_output_refusal(const std::string& path);
// The bytes of an existing regular file into `out`; a missing file gives none.
bool asm_read_existing(const std::string& path, std::vector<uint8_t>& out, std::string& error);
