#include "frontend/commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "frontend/fmgr.h"
#include "frontend/run.h"
#include "frontend/thom.h"
#include "frontend/zip.h"
#include "machine/memory.h"

namespace {

// For a disk or BASIC 1.0, then naming the cassette.
struct command_pair {
    const char* plain;
    const char* cassette;
};
constexpr std::array<command_pair, 3> commands = {{
    {"LOADM\"\",,R\n", "LOADM\"CASS:\",,R\n"},
    {"LOAD\"\",,R\n", "LOAD\"CASS:\",,R\n"},
    {"RUN\"\"\n", "RUN\"CASS:\"\n"},
}};

constexpr const char* kBoot = "BOOT\n";
constexpr std::string_view kFreeRomTitle = "Moniteur libre";

// How far into a tape the first header is looked for: past any leader.
constexpr size_t kHeaderSearch = 4096;
// The machine's sync is $01 $3C; our ROM's older tapes have $3C $5A after a
// leader of $01, and no block type is $5A, which tells the two apart.
constexpr uint8_t kSync1 = 0x01, kSync2 = 0x3C, kOlderSync2 = 0x5A, kHeaderBlock = 0x00;
constexpr size_t kTypeOffset = 11;  // in the header's data
constexpr uint8_t kMachineCode = 2;

// The file type of the tape's first header, or -1.
int first_file_type(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(kHeaderSearch);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    for (size_t i = 0; i + 4 + kTypeOffset < head.size(); ++i) {
        const bool machine = head[i] == kSync1 && head[i + 1] == kSync2 && head[i + 2] != kOlderSync2;
        const bool older = head[i] == kSync2 && head[i + 1] == kOlderSync2;
        if (machine || older)
            return head[i + 2] == kHeaderBlock ? head[i + 4 + kTypeOffset] : -1;
    }
    return -1;
}

// The same for the first cassette image of an archive, extracted for the look.
int archive_file_type(const char* archive) {
    zip_info_t info;
    info.archive = archive;
    info.extensions = {".k7"};
    if (zip_dir(&info) != ZIP_OK || info.members.empty())
        return -1;
    std::string temp;
    if (zip_extract(archive, temp, info.members.front(), "k7", THOM.home_dir) != ZIP_OK)
        return -1;
    const int type = first_file_type(temp.c_str());
    std::remove(temp.c_str());
    return type;
}

bool free_rom_running() {
    if (mem.mon.bank[0].empty())
        return false;
    const auto& rom = mem.mon.bank[0];
    return std::search(rom.begin(), rom.end(), kFreeRomTitle.begin(), kFreeRomTitle.end()) != rom.end();
}

}  // namespace

const char* thom_loading_command(int command) {
    if (const char* stored = psp_run_search(THOM.save_name))
        return stored;
    const command_pair& c = commands[static_cast<size_t>(std::clamp(command, 0, 2))];
    return THOM.thom_media == 1 || THOM.thom_basic_128 == 0 ? c.plain : c.cassette;
}

std::string thom_start_command(const char* path) {
    const int kind = psp_fmgr_getExtId(path);
    if (kind != FMGR_FORMAT_K7 && kind != FMGR_FORMAT_ZIP && kind != FMGR_FORMAT_SAP)
        return "";
    if (psp_run_search(THOM.save_name))
        return thom_loading_command(THOM_COMMAND_RUN);
    if (kind == FMGR_FORMAT_SAP)
        return free_rom_running() ? kBoot : thom_loading_command(THOM_COMMAND_RUN);
    const int type = kind == FMGR_FORMAT_ZIP ? archive_file_type(path) : first_file_type(path);
    const bool machine_code = type == kMachineCode;
    return thom_loading_command(machine_code ? THOM_COMMAND_LOADM : THOM_COMMAND_RUN);
}
