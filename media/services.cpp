// The media's entries in the machine's service table, filled in before main
// runs: whatever links the media has its traps served.
#include "machine/bios.h"
#include "media/disk.h"
#include "media/k7.h"

namespace {

const bool loc_registered = [] {
    to7_SetMediaServices({
        .init_disk = InitDisk,
        .init_k7 = InitK7,
        .rewind_k7 = [] { to7_SetK7Counter(0); },
        .reset_disk_ctrl = ResetDiskCtrl,
        .disk_nop = DiskNop,
        .read_sector = ReadSector,
        .write_sector = WriteSector,
        .format_drive = FormatDrive,
        .k7_byte = [](MC6809_REGS* r) { DoK7Stuff(&r->br, &r->cc); },
    });
    return true;
}();

}  // namespace

// Named on the link line of everything that links the media, so that this
// file is linked in even where nothing calls into it by name.
extern "C" const bool to7_media_services_linked = loc_registered;
