// Saved states: the file's frame (magic, version, length, CRC) around the
// contents, checks before anything is changed, files written whole.
#include "media/state.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/crc32.h"
#include "machine/file.h"
#include "machine/to7.h"
#include "media/drives.h"
#include "media/state_record.h"

namespace {

constexpr size_t kHeaderSize = sizeof TO7_STATE_MAGIC + 4 + 4;  // magic, version, length
constexpr size_t kTrailerSize = 4;                              // CRC-32 of the contents
// Far above any real state (its RAM is 128 KB), so that a wrong file is not
// read whole.
constexpr long kMaxFileSize = 1 << 20;

// ISO-8859-1: \xE9 is e acute.
constexpr const char* kNoMachine = "Erreur: aucune machine en marche.";
constexpr const char* kNotAState = "Erreur: ce fichier n'est pas un \xE9tat de la machine.";
constexpr const char* kOtherVersion = "Erreur: \xE9tat d'une autre version de l'\xE9mulateur.";
constexpr const char* kDamaged = "Erreur: \xE9tat endommag\xE9.";
constexpr const char* kOtherRoms = "Erreur: \xE9tat fait avec d'autres fichiers ROM.";
constexpr const char* kOtherTape = "Erreur: ce n'est plus la cassette de l'\xE9tat.";

int refuse(const char* text) { return ErrorMessage(ERR_TEXT_ONLY, text); }

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The loader's reason, and which image it is about.
bool refuse_medium(const std::string& name) {
    struct stat st {};
    if (stat(name.c_str(), &st) != 0)
        return ErrorMessage(ERR_FILE_NOT_FOUND, name.c_str()) != 0;
    const std::string why = to7_error_msg;
    return ErrorMessage(ERR_TEXT_ONLY, (why + " " + name).c_str()) != 0;
}

// A state is a file people exchange: every image it names passes the checks
// of loading it by hand, and is written to only where loading it by hand now
// would allow it, so that no state can do what its user could not. The
// drives' modes in `s` are brought down to that; the tape is kept open for
// the apply.
bool open_media(machine_state& s, k7_tape* tape) {
    for (int i = 0; i < DISK_DRIVES; ++i) {
        drive_state& d = s.drives[i];
        const bool writable = d.mode == DISK_MODE_READ_WRITE && disk[i].mode == DISK_MODE_READ_WRITE;
        d.mode = writable ? DISK_MODE_READ_WRITE : DISK_MODE_READ;
        if (d.kind != DISK_IMAGE)
            continue;
        d.mode = to7_CheckDisk(d.name.c_str(), d.mode);
        if (d.mode == 0)
            return refuse_medium(d.name);
    }
    const bool recording = s.k7.mode == K7_MODE_READ_WRITE && to7_GetK7Mode() == K7_MODE_READ_WRITE;
    k7_state wanted = s.k7;
    wanted.mode = recording ? K7_MODE_READ_WRITE : K7_MODE_READ;
    if (!to7_OpenK7State(wanted, tape))
        return false;
    // A tape that was only read must be the very one: recording is the one
    // thing that may change a tape after its state was saved.
    uint32_t crc = 0;
    uint64_t length = 0;
    if (tape->file && s.k7.mode == K7_MODE_READ &&
        (!to7_K7TapeIdentity(*tape, &crc, &length) || crc != s.k7_crc || length != s.k7_length)) {
        tape->file.reset();
        return refuse((std::string(kOtherTape) + " " + s.k7.name).c_str()) != 0;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> to7_EncodeState() {
    if (!to7_alive) {
        refuse(kNoMachine);
        return {};
    }
    machine_state s{};
    state_capture(&s);
    const std::vector<uint8_t> contents = state_encode(s);
    std::vector<uint8_t> out(TO7_STATE_MAGIC, TO7_STATE_MAGIC + sizeof TO7_STATE_MAGIC);
    put32(out, TO7_STATE_VERSION);
    put32(out, static_cast<uint32_t>(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    put32(out, to7_Crc32(contents.data(), contents.size()));
    return out;
}

namespace {

int decode_state(const uint8_t* data, size_t size, std::string (*accept)(uint64_t frame)) {
    if (!to7_alive)
        return refuse(kNoMachine);
    if (size < sizeof TO7_STATE_MAGIC || std::memcmp(data, TO7_STATE_MAGIC, sizeof TO7_STATE_MAGIC) != 0)
        return refuse(kNotAState);
    if (size < kHeaderSize + kTrailerSize)
        return refuse(kDamaged);
    if (get32(data + 8) != TO7_STATE_VERSION)
        return refuse(kOtherVersion);
    const size_t length = get32(data + 12);
    if (length != size - kHeaderSize - kTrailerSize)
        return refuse(kDamaged);
    const uint8_t* contents = data + kHeaderSize;
    if (get32(contents + length) != to7_Crc32(contents, length))
        return refuse(kDamaged);

    machine_state s{};
    if (!state_decode(contents, length, &s))
        return refuse(kDamaged);
    if (s.rom_crc != state_rom_crc() || s.cart_crc != state_cart_crc())
        return refuse(kOtherRoms);
    if (s.pages[PAGE_CART] >= (mem.cart.nbank > 0 ? mem.cart.nbank : 1))
        return refuse(kDamaged);
    if (accept) {
        if (const std::string why = accept(s.target_clock / TO7_CYCLES_PER_FRAME); !why.empty())
            return refuse(why.c_str());
    }
    k7_tape tape{};
    if (!open_media(s, &tape))
        return 0;
    state_apply(s, std::move(tape));
    return 1;
}

}  // namespace

int to7_DecodeState(const uint8_t* data, size_t size) { return decode_state(data, size, nullptr); }

int to7_SaveState(const char* path) {
    const std::vector<uint8_t> bytes = to7_EncodeState();
    if (bytes.empty())
        return 0;
    const bool saved = to7_save_file(path, [&](std::FILE* f) {
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    });
    return saved ? 1 : ErrorMessage(ERR_OPEN, nullptr);
}

int to7_LoadState(const char* path) { return to7_LoadStateIf(path, nullptr); }

int to7_LoadStateIf(const char* path, std::string (*accept)(uint64_t frame)) {
    to7_open_failure why{};
    to7_file f = to7_open_regular(path, "rb", &why);
    if (!f)
        return to7_open_error(why, ERR_FILE_NOT_FOUND, path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > static_cast<size_t>(kMaxFileSize))
            return refuse(kDamaged);
    }
    if (std::ferror(f.get()))
        return ErrorMessage(ERR_OPEN, nullptr);
    return decode_state(bytes.data(), bytes.size(), accept);
}
