// Reading zip archives: the members whose names end with given extensions,
// and one member extracted to a temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int ZIP_OK = 0;
inline constexpr int ZIP_CANNOT_OPEN = 13;
inline constexpr int ZIP_NO_DIRECTORY = 14;
inline constexpr int ZIP_NO_MEMBER = 15;
inline constexpr int ZIP_EXTRACT_FAILED = 16;

// No cassette image comes near this: a member that grows past it is refused.
inline constexpr uint64_t ZIP_MAX_MEMBER_SIZE = 16u << 20;

struct zip_member {
    std::string name;
    uint32_t local_offset;  // of its local file header
    uint32_t compressed_size;
    uint32_t size;
    uint32_t crc;
    uint16_t method;  // 0 stored, 8 deflated
};

struct zip_info_t {
    std::string archive;
    std::vector<std::string> extensions;  // ".k7": compared ignoring case
    std::vector<zip_member> members;      // in central-directory order
};

extern zip_info_t zip_info;

// ZIP_OK with zip_info.members filled, else ZIP_CANNOT_OPEN, ZIP_NO_DIRECTORY
// or ZIP_NO_MEMBER.
int zip_dir(zip_info_t* info);
// Extracts `member` of `archive` into a new file in `dir` named
// "unzip.<extension>.XXXXXX", checked against its CRC-32; its name goes to
// `out`. ZIP_OK, or ZIP_EXTRACT_FAILED with nothing left behind.
int zip_extract(const char* archive, std::string& out, const zip_member& member, const char* extension,
                const char* dir);
