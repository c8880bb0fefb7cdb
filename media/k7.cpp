// Cassette recorder: the tape is the image file, the tape position its file
// position.
#include "media/k7.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/crc32.h"
#include "machine/error.h"
#include "machine/memory.h"
#include "media/emu_memory.h"
#include "machine/file.h"

namespace {

constexpr int K7_ENTRY = 0xF07C;
constexpr int K7_OPERATION = 0x6029;
constexpr int K7_STATUS = 0x602A;
constexpr int CARRY = 0x01;
constexpr long BYTES_PER_COUNT = 100;

enum : int { OP_READ = 0, OP_WRITE = 1 };

to7_file k7;
char k7_filename[K7_NAME_LENGTH + 1];
std::string k7_path;  // the full name: a long name is cut only when stored
int k7_mode = K7_MODE_READ;
int k7_counter = -1;
int current_op = OP_READ;

void plant(int address, uint8_t value) {
    auto& bank = mem.mon.bank[0];
    const auto offset = static_cast<size_t>(address - 0xE000);
    if (offset < bank.size())
        bank[offset] = value;
}

void store_name(const char* filename) {
    k7_path = filename;
    std::snprintf(k7_filename, sizeof k7_filename, "%s", filename);
}

// Only a file named as a cassette is ever recorded onto: neither a state
// nor a mistyped name can have the recorder append to another file.
bool named_as_tape(const char* filename) {
    const size_t n = std::strlen(filename);
    return n >= 3 && strcasecmp(filename + n - 3, ".k7") == 0;
}

// Opens for update in mode 3, else (or when that fails) read-only; the mode
// obtained is left in `mode`.
to7_file open_tape(const char* filename, int& mode, to7_open_failure& why) {
    if (mode == K7_MODE_READ_WRITE && named_as_tape(filename)) {
        if (to7_file f = to7_open_regular(filename, "rb+", &why))
            return f;
    }
    mode = K7_MODE_READ;
    return to7_open_regular(filename, "rb", &why);
}

// CRC-32 and length of the whole tape, read by offset so that the stream's
// own place and buffer stay untouched; false on a read error.
bool tape_identity(std::FILE* f, uint32_t* crc, uint64_t* length) {
    const int fd = fileno(f);
    uint8_t buffer[8192];
    *crc = 0;
    for (off_t offset = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0)
            return false;
        if (n == 0) {
            *length = static_cast<uint64_t>(offset);
            return true;
        }
        *crc = to7_Crc32(buffer, static_cast<size_t>(n), *crc);
        offset += n;
    }
}

// A stream opened for update needs a positioning call between output and
// input; seeking to where it stands also writes out what is buffered.
bool switch_direction(int op) {
    if (current_op == op)
        return true;
    current_op = op;
    return std::fseek(k7.get(), 0, SEEK_CUR) == 0;
}

// Each write reaches the file at once, so that a full disk fails the byte
// that did not fit rather than going unnoticed.
bool write_bytes(int value, int count) {
    k7_counter = -1;
    if (!switch_direction(OP_WRITE))
        return false;
    for (int i = 0; i < count; ++i) {
        if (std::fputc(value & 0xFF, k7.get()) == EOF)
            return false;
    }
    return std::fflush(k7.get()) == 0;
}

}  // namespace

void InitK7() {
    plant(K7_ENTRY, 0x02);      // trap
    plant(K7_ENTRY + 1, 0x39);  // RTS
    k7.reset();
    k7_filename[0] = '\0';
    k7_path.clear();
    k7_mode = K7_MODE_READ;
    k7_counter = -1;
    current_op = OP_READ;
}

int to7_LoadK7(const char* filename) {
    const std::string name = filename;  // may be the stored name itself
    int mode = k7_mode;
    to7_open_failure why{};
    to7_file f = open_tape(name.c_str(), mode, why);
    if (!f) {
        to7_open_error(why, ERR_OPEN);
        return 1;
    }
    k7 = std::move(f);
    k7_counter = -1;
    store_name(name.c_str());
    k7_mode = mode;
    return 0;
}

int to7_SetK7Mode(int mode) {
    if (mode == k7_mode)
        return mode;
    if (!k7) {
        k7_mode = mode;
        return mode;
    }
    int obtained = mode;
    to7_open_failure why{};
    to7_file f = open_tape(k7_path.c_str(), obtained, why);
    if (!f)
        return to7_open_error(why, ERR_OPEN);
    k7 = std::move(f);
    k7_counter = -1;
    k7_mode = obtained;
    return obtained;
}

int to7_GetK7Mode() { return k7_mode; }

const char* to7_GetK7Filename() { return k7_filename; }

// Always seeks: the stored counter is rounded down, so skipping an equal value
// would leave the tape up to 99 bytes past the place asked for.
void to7_SetK7Counter(int counter) {
    if (!k7)
        return;
    std::fseek(k7.get(), static_cast<long>(counter) * BYTES_PER_COUNT, SEEK_SET);
    k7_counter = counter;
}

int to7_GetK7Counter() {
    if (!k7)
        return 0;
    const long position = std::ftell(k7.get());
    k7_counter = position < 0 ? 0 : static_cast<int>(position / BYTES_PER_COUNT);
    return k7_counter;
}

void DoK7Stuff(int* br, int* cc) {
    const auto fail = [&] {
        media_poke(K7_STATUS, 0x80);
        *cc |= CARRY;
    };
    const bool writable = k7 && k7_mode == K7_MODE_READ_WRITE;

    switch (media_peek(K7_OPERATION) & 0x1F) {
    case 1:
        media_poke(K7_STATUS, 0x01);
        break;
    case 2:
        // A read error ends the tape as its end does, else it would give $FF for ever.
        if (!k7 || std::feof(k7.get()) || std::ferror(k7.get()))
            return fail();
        if (!switch_direction(OP_READ))
            return fail();
        // Past the end the first read gives $FF and succeeds; the next fails.
        *br = std::fgetc(k7.get()) & 0xFF;
        k7_counter = -1;
        break;
    case 4:
        if (!writable)
            return fail();
        if (media_peek(K7_STATUS) != 0x04) {
            if (!write_bytes(*br, 10))
                return fail();
            media_poke(K7_STATUS, 0x04);
        }
        break;
    case 8:
        if (!writable || !write_bytes(*br, 1))
            return fail();
        break;
    default:
        media_poke(K7_STATUS, 0x10);
        break;
    }
    *cc &= ~CARRY;
}

void to7_GetK7State(k7_state* s) {
    s->name = k7 ? k7_path : std::string();
    s->mode = k7_mode;
    s->direction = current_op;
    const long position = k7 ? std::ftell(k7.get()) : 0;
    s->position = position < 0 ? 0 : position;
    s->at_end = k7 && std::feof(k7.get());
}

bool to7_OpenK7State(const k7_state& s, k7_tape* tape) {
    tape->mode = s.mode;
    tape->file.reset();
    if (s.name.empty())
        return true;
    to7_open_failure why{};
    tape->file = open_tape(s.name.c_str(), tape->mode, why);
    if (!tape->file)
        return to7_open_error(why, ERR_FILE_NOT_FOUND, s.name.c_str()) != 0;
    std::FILE* f = tape->file.get();
    if (std::fseek(f, s.position, SEEK_SET) != 0) {
        tape->file.reset();
        return ErrorMessage(ERR_OPEN, nullptr) != 0;
    }
    // The end met once more, so that the next read fails as it would have.
    if (s.at_end && std::fgetc(f) != EOF)
        std::fseek(f, s.position, SEEK_SET);
    return true;
}

bool to7_GetK7Identity(uint32_t* crc, uint64_t* length) { return k7 && tape_identity(k7.get(), crc, length); }

bool to7_K7TapeIdentity(const k7_tape& tape, uint32_t* crc, uint64_t* length) {
    return tape.file && tape_identity(tape.file.get(), crc, length);
}

void to7_SetK7State(const k7_state& s, k7_tape tape) {
    k7 = std::move(tape.file);
    k7_mode = tape.mode;
    k7_counter = -1;
    // The end is only ever met reading; a fresh place allows either way.
    current_op = s.at_end ? OP_READ : s.direction;
    if (k7)
        store_name(s.name.c_str());
    else
        store_name("");
}

bool to7_CopyK7(const char* path) {
    if (!k7 || std::fflush(k7.get()) != 0)
        return false;
    // Read by offset, so the stream's own place and buffer stay untouched.
    const int fd = fileno(k7.get());
    return to7_save_file(path, [fd](std::FILE* out) {
        char buffer[8192];
        for (off_t offset = 0;;) {
            const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
                return false;
            offset += n;
        }
    });
}
