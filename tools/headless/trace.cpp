#include "tools/headless/trace.h"

#include <cinttypes>
#include <cstdio>

#include "cpu/dasm.h"
#include "cpu/mc6809.h"
#include "machine/memory.h"
#include "machine/file.h"

namespace {

to7_file trace_file;
MC6809_INTERFACE traced_interface;
constexpr int DASM_WITH_BYTES = 2;  // the line starts with the address, then the bytes

// The processor fetches each instruction once, before executing it, so the
// registers read here are those the instruction starts with.
void traced_fetch(int address, uint8_t* buffer) {
    to7_mc6809_interface.FetchInstr(address, buffer);
    if (!trace_file)
        return;
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    char text[64] = {};
    MC6809_Dasm(text, buffer, address, DASM_WITH_BYTES);
    std::fprintf(trace_file.get(), "%-40s A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X  %" PRIu64 "\n",
                 text, r.ar & 0xFF, r.br & 0xFF, r.xr & 0xFFFF, r.yr & 0xFFFF, r.ur & 0xFFFF,
                 r.sr & 0xFFFF, r.dp & 0xFF, r.cc & 0xFF, mc6809_clock());
}

}  // namespace

bool trace_start(const std::string& path) {
    trace_file = to7_open_output(path.c_str(), "w");  // a FIFO would block the run
    if (!trace_file)
        return false;
    traced_interface = to7_mc6809_interface;
    traced_interface.FetchInstr = traced_fetch;
    mc6809_Init(&traced_interface);
    return true;
}

bool trace_stop() {
    if (!trace_file)
        return true;
    const bool ok = std::fflush(trace_file.get()) == 0 && !std::ferror(trace_file.get());
    trace_file.reset();
    return ok;
}
