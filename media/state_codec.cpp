// The contents of a state file: one list of fields, written by one visitor
// and read back by another, so that the two cannot drift apart.
#include <climits>
#include <cstring>

#include "machine/to7.h"
#include "media/state_record.h"

namespace {

constexpr size_t RAM_BANK_SIZE = 16384;

class writer {
public:
    std::vector<uint8_t> out;

    void u8(int v) { out.push_back(static_cast<uint8_t>(v)); }
    void u16(int v) { number(static_cast<uint64_t>(v), 2); }
    void u32(uint32_t v) { number(v, 4); }
    void i32(int v) { number(static_cast<uint32_t>(v), 4); }
    void u64(uint64_t v) { number(v, 8); }
    void position(long v) { number(static_cast<uint64_t>(v), 8); }
    void flag(bool v) { u8(v ? 1 : 0); }
    void name(const std::string& v) {
        u16(static_cast<int>(v.size()));
        out.insert(out.end(), v.begin(), v.end());
    }
    void bank(const std::vector<uint8_t>& v) { out.insert(out.end(), v.begin(), v.end()); }
    void text(const std::string& v) {
        u32(static_cast<uint32_t>(v.size()));
        out.insert(out.end(), v.begin(), v.end());
    }

private:
    void number(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Any short read or value out of its range makes `ok` false for good.
class reader {
public:
    reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ok = true;
    bool all_used() const { return at_ == size_; }

    void u8(int& v) { v = static_cast<int>(number(1)); }
    void u16(int& v) { v = static_cast<int>(number(2)); }
    void u32(uint32_t& v) { v = static_cast<uint32_t>(number(4)); }
    void i32(int& v) { v = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(number(4)))); }
    void u64(uint64_t& v) { v = number(8); }
    void position(long& v) {
        const uint64_t n = number(8);
        ok = ok && n <= static_cast<uint64_t>(LONG_MAX);
        v = ok ? static_cast<long>(n) : 0;
    }
    void flag(bool& v) {
        const uint64_t n = number(1);
        ok = ok && n <= 1;
        v = n == 1;
    }
    void name(std::string& v) {
        int length = 0;
        u16(length);
        const uint8_t* p = take(static_cast<size_t>(length));
        ok = ok && static_cast<size_t>(length) <= STATE_NAME_MAX && !std::memchr(p, 0, static_cast<size_t>(length));
        v = ok ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)) : std::string();
    }
    void bank(std::vector<uint8_t>& v) {
        const uint8_t* p = take(RAM_BANK_SIZE);
        if (ok)
            v.assign(p, p + RAM_BANK_SIZE);
    }
    // Any bytes: a typed text may hold characters without a key.
    void text(std::string& v) {
        uint32_t length = 0;
        u32(length);
        const uint8_t* p = take(length);
        v = ok ? std::string(reinterpret_cast<const char*>(p), length) : std::string();
    }

private:
    // Null, and not ok, when fewer than `n` bytes are left.
    const uint8_t* take(size_t n) {
        if (!ok || size_ - at_ < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    uint64_t number(int bytes) {
        const uint8_t* p = take(static_cast<size_t>(bytes));
        uint64_t v = 0;
        for (int i = 0; p && i < bytes; ++i)
            v |= uint64_t{p[i]} << (8 * i);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

template <typename IO, typename P>
void port_fields(IO& io, P& p) {
    io.u8(p.cr);
    io.u8(p.ddr);
    io.u8(p.odr);
    io.u8(p.idr);
}

// Every field of the contents, in file order. `S` is the record, const when
// writing.
template <typename IO, typename S>
void fields(IO& io, S& s) {
    io.u32(s.rom_crc);
    io.u32(s.cart_crc);

    auto& r = s.regs;
    for (auto* reg : {&r.cc, &r.dp, &r.ar, &r.br})
        io.u8(*reg);
    for (auto* reg : {&r.xr, &r.yr, &r.ur, &r.sr, &r.pc})
        io.u16(*reg);
    io.u64(s.regs.cpu_clock);
    io.u64(s.regs.cpu_timer);
    io.u8(s.irq);
    io.u64(s.target_clock);

    for (auto& page : s.pages)
        io.u8(page);
    for (auto* pia : {&s.pia_int, &s.pia_ext}) {
        port_fields(io, pia->porta);
        port_fields(io, pia->portb);
    }
    auto& m = s.mc6846;
    for (auto* reg : {&m.csr, &m.crc, &m.ddrc, &m.prc, &m.prc_write_mask, &m.tcr, &m.tmsb, &m.tlsb, &m.timer_ratio})
        io.u8(*reg);
    io.u64(m.timeout);
    for (auto* reg : {&s.lga.reg_e4, &s.lga.reg_e5, &s.lga.reg_e6, &s.lga.reg_e7})
        io.u8(*reg);
    for (auto& word : s.disk_ctrl)
        io.u8(word);

    auto& k = s.keyboard;
    for (auto& row : k.rows)
        io.u8(row);
    for (auto& held : k.held)
        io.flag(held);
    io.u8(k.shifted_held);
    io.flag(k.locked);
    for (auto& stick : k.sticks)
        for (auto& direction : stick)
            io.u8(direction);
    io.u8(k.caps_led);
    io.i32(k.mouse_x);
    io.i32(k.mouse_y);
    io.u8(k.scan_frames);
    io.u8(k.frames_since_reset);
    io.u8(s.sound_level);

    io.name(s.k7.name);
    io.u8(s.k7.mode);
    io.u8(s.k7.direction);
    io.position(s.k7.position);
    io.flag(s.k7.at_end);
    io.u32(s.k7_crc);
    io.u64(s.k7_length);
    for (auto& d : s.drives) {
        io.u8(d.kind);
        io.u8(d.mode);
        io.name(d.name);
    }

    for (auto& bank : s.ram)
        io.bank(bank);

    auto& t = s.typing;
    io.flag(t.active);
    io.text(t.text);
    io.u32(t.next);
    io.flag(t.key_down);
    io.u32(t.since_step_us);
}

bool is_mode(int mode) { return mode == DISK_MODE_READ || mode == DISK_MODE_READ_WRITE; }

// Each axis of a stick holds none ($0F) or one of its own two directions.
bool is_stick(const std::array<int, 4>& s) {
    const auto vertical = [](int d) { return d == 0x0F || d == 0x0E || d == 0x0D; };
    const auto horizontal = [](int d) { return d == 0x0F || d == 0x0B || d == 0x07; };
    return vertical(s[0]) && vertical(s[1]) && horizontal(s[2]) && horizontal(s[3]);
}

// A frame ends when the processor's clock reaches the frame's last target:
// one far ahead of the clock would make the first frame run for ages.
bool near(uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) <= static_cast<uint64_t>(TO7_CYCLES_PER_FRAME); }

// What the byte widths alone do not bound. The cartridge page is checked
// against the cartridge once the state is known to be for it.
bool in_range(const machine_state& s) {
    bool ok = s.irq <= 1 && s.pages[PAGE_SCREEN] <= 1 && s.pages[PAGE_SYSTEM] < TO7_RAM_BANKS &&
              s.pages[PAGE_DATA] < TO7_RAM_BANKS && s.pages[PAGE_MON] < TO7_MON_BANKS &&
              s.pages[PAGE_CART] < TO7_MAX_CART_BANKS && (s.mc6846.timer_ratio == 1 || s.mc6846.timer_ratio == 8) &&
              s.keyboard.shifted_held <= TO7_KEY_COUNT && (s.k7.mode == K7_MODE_READ || s.k7.mode == K7_MODE_READ_WRITE) &&
              s.k7.direction <= 1 && near(s.target_clock, s.regs.cpu_clock);
    for (const drive_state& d : s.drives)
        ok = ok && d.kind <= DISK_IMAGE && is_mode(d.mode) && (d.kind != DISK_IMAGE || !d.name.empty());
    for (const auto& stick : s.keyboard.sticks)
        ok = ok && is_stick(stick);
    const to7_typing& t = s.typing;
    ok = ok && t.next <= t.text.size() && (!t.key_down || t.next > 0) &&
         (t.active || (t.text.empty() && t.next == 0 && !t.key_down));
    return ok;
}

}  // namespace

std::vector<uint8_t> state_encode(const machine_state& s) {
    writer w;
    fields(w, s);
    return std::move(w.out);
}

bool state_decode(const uint8_t* data, size_t size, machine_state* s) {
    reader r(data, size);
    fields(r, *s);
    return r.ok && r.all_used() && in_range(*s);
}
