// to7-dasm: lists a binary file as MC6809 instructions, one per line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/dasm.h"

namespace {

constexpr const char* usage = "usage: to7-dasm [--org HEX] [--bytes] [--start HEX] [--count N] FILE";

// Since this never returns, callers go on after a failed check without an else branch.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "to7-dasm: %s\n", message.c_str());
    std::exit(2);
}

// A 16-bit address: 1 to 4 hex digits, optionally after "$" or "0x".
std::optional<int> parse_hex(std::string_view s) {
    // At most one prefix is taken off: "$0x12" becomes "0x12", whose x is then refused as a digit.
    if (s.starts_with("$")) s.remove_prefix(1);
    else if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    // Four digits keep the result within $FFFF; a bare "$" or "0x" leaves nothing and is refused.
    if (s.empty() || s.size() > 4) return std::nullopt;
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

std::optional<long> parse_count(std::string_view s) {
    // Nine digits fit even a 32-bit long. As signs are refused too, a count is never negative,
    // which leaves -1 free to mean "no limit" in main.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

struct Options {
    int org = 0;
    std::optional<int> start;
    std::optional<long> count;
    bool bytes = false;
    const char* file = nullptr;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Moves the loop's own index on, so that the value is not parsed again as an argument. It
        // is taken whatever it looks like: in "--start -1" the "-1" is the value, and parse_hex
        // refuses it.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) fail("missing value after " + std::string(a));
            return argv[++i];
        };
        if (a == "--bytes") {
            o.bytes = true;
        } else if (a == "--org" || a == "--start") {
            // Both options share this path: the assignment below goes to org, or to the int that
            // emplace() has just created in start.
            std::string_view v = value();
            auto n = parse_hex(v);
            if (!n) fail("bad address for " + std::string(a) + ": " + std::string(v));
            (a == "--org" ? o.org : o.start.emplace()) = *n;
        } else if (a == "--count") {
            std::string_view v = value();
            o.count = parse_count(v);
            if (!o.count) fail("bad count: " + std::string(v));
        } else if (a == "--help") {
            std::printf("%s\n", usage);
            std::exit(0);
        } else if (a.starts_with("-") && a.size() > 1) {
            // A lone "-" is not an option here and passes as a file name.
            fail("unknown option " + std::string(a) + "; " + usage);
        } else if (o.file) {
            fail(std::string("more than one file; ") + usage);
        } else {
            o.file = argv[i];
        }
    }
    if (!o.file) fail(std::string("no file given; ") + usage);
    return o;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::vector<uint8_t> read_file(const char* path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
    if (!f) fail(std::string("cannot read ") + path + ": " + std::strerror(errno));
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) data.insert(data.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // as for a directory that could be opened but not read.
    if (std::ferror(f.get())) fail(std::string("cannot read ") + path + ": " + std::strerror(errno));
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    std::vector<uint8_t> data = read_file(o.file);

    size_t pos = 0;
    if (o.start) {
        // Offset of the start address from the file's origin, modulo 64 KB.
        pos = size_t((*o.start - o.org) & 0xFFFF);
        // With origin $E800, start $E808 gives offset 8, but $0100 wraps to $1900, beyond a short
        // file. An empty file fails here for any start, yet without --start it gives an empty
        // listing.
        if (pos >= data.size()) fail("start address outside the file");
    }
    // -1 never reaches 0, because the loop only counts down positive values.
    long left = o.count.value_or(-1);
    char line[46];
    while (pos < data.size() && left != 0) {
        // The last instruction may run past the end: the missing bytes read as 0.
        uint8_t buf[5] = {};
        for (size_t i = 0; i < 5 && pos + i < data.size(); ++i) buf[i] = data[pos + i];
        // The address wraps after $FFFF. The returned length moves pos to the next instruction, so
        // a start inside an instruction decodes its remaining bytes as code.
        int length = MC6809_Dasm(line, buf, int((o.org + pos) & 0xFFFF), o.bytes ? 2 : 0);
        std::printf("%s\n", line);
        pos += size_t(length);
        if (left > 0) --left;
    }
    // Output is buffered, so a full disk may show only at this point.
    if (std::fflush(stdout) != 0) fail("cannot write the listing");
    return 0;
}
