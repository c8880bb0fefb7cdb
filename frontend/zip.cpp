// Zip archives as far as the cassette loader needs them. Every size and
// offset an archive gives is checked against the file before it is used.
#include "frontend/zip.h"

#include <strings.h>

#if TO7_STB_ONLY
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG  // the smallest decoder set that keeps its inflate
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "machine/crc32.h"
#include "machine/file.h"

// Lists the members of an archive and extracts one of them, in two separate calls. zip_dir finds
// the end record near the file's tail, loads the central directory it points to and keeps the
// entries whose names match. zip_extract opens the archive again, goes from such an entry to the
// local header and the data behind it, and passes the data through member_reader into a temporary
// file. Sizes, CRC and method come from the central entry; the local header gives only its
// signature and the two lengths needed to skip it. The output is kept only if its length and CRC
// agree with the entry.
zip_info_t zip_info;

namespace {

constexpr uint32_t END_SIGNATURE = 0x06054B50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
// These three are the fixed parts of the records; names, extra fields and comments of variable
// length follow them.
constexpr size_t END_SIZE = 22;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;
// Must stay larger than END_SIZE - 1, the overlap of two windows, or the search in find_end would
// not move on.
constexpr size_t SEARCH_WINDOW = 65536;
// Caps what zip_dir allocates on the word of the archive: 16 MiB.
constexpr uint64_t MAX_DIRECTORY = 16u << 20;
constexpr size_t CHUNK = 16384;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit an
// int.
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A short read counts as failure, so on true all n bytes are filled.
bool read_at(std::FILE* f, uint64_t offset, uint8_t* to, size_t n) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(to, 1, n, f) == n;
}

// Leaves the file positioned at its end, so callers must seek before reading. A failure gives 0,
// which find_end rejects as too small.
uint64_t file_size(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(f);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

struct end_record {
    uint16_t entries;
    uint32_t directory_size;
    uint32_t directory_offset;
};

// The last end record of the file that announces entries, searched from the
// end in windows that overlap by a record, so none falls between two.
bool find_end(std::FILE* f, uint64_t size, end_record& out) {
    // Also keeps length - END_SIZE below from wrapping around.
    if (size < END_SIZE)
        return false;
    std::vector<uint8_t> window(SEARCH_WINDOW);
    uint64_t stop = size;  // the window covers [start, stop)
    for (;;) {
        const uint64_t start = stop > SEARCH_WINDOW ? stop - SEARCH_WINDOW : 0;
        const size_t length = static_cast<size_t>(stop - start);
        if (!read_at(f, start, window.data(), length))
            return false;
        // Runs from the last place where a whole record fits down to 0; a length of 22 tries only
        // i = 0.
        for (size_t i = length - END_SIZE + 1; i-- > 0;) {
            const uint8_t* r = &window[i];
            // A record with a count of 0 is passed over and the search goes on towards the start.
            if (u32(r) == END_SIGNATURE && u16(r + 10) != 0) {
                out = {u16(r + 10), u32(r + 12), u32(r + 16)};
                return true;
            }
        }
        if (start == 0)
            return false;
        // Keeps the first 21 bytes of this window in the next one. For a file of 100000 bytes the
        // first window is [34464, 100000) and the next ends at 34485, so its last candidate starts
        // at 34463, just below the first window.
        stop = start + END_SIZE - 1;
    }
}

bool ends_with_one_of(const std::string& name, const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions) {
        // The size test comes first so that the subtraction cannot wrap for a name shorter than
        // the extension.
        if (name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0)
            return true;
    }
    return false;
}

// Copies `length` bytes of `in` from where it stands, or inflates them.
struct member_reader {
    // Both files are borrowed: the caller opens and closes them, and sets `in` at the member's
    // first data byte.
    std::FILE* in;
    std::FILE* out;
    uint32_t crc = 0;
    uint64_t written = 0;

    bool put(const uint8_t* data, size_t n) {
        // Counted before the write, so the bytes that would pass the limit never reach the file.
        written += n;
        if (written > ZIP_MAX_MEMBER_SIZE || std::fwrite(data, 1, n, out) != n)
            return false;
        crc = to7_Crc32(data, n, crc);
        return true;
    }

    bool copy(uint64_t length) {
        std::array<uint8_t, CHUNK> buffer;
        while (length > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
            // Fails if the archive ends early. A length of 0 skips the loop and succeeds with an
            // empty output.
            if (std::fread(buffer.data(), 1, n, in) != n || !put(buffer.data(), n))
                return false;
            length -= n;
        }
        return true;
    }

#if TO7_STB_ONLY
    // stb inflates from memory into memory: the member, whose size the
    // caller has bounded, and its data, which deflate cannot make much
    // larger than that.
    bool inflate(uint64_t length, uint64_t size) {
        // Bounds the input buffer by the declared size: 8000 bytes allow at most 8000 + 1000 +
        // 1024 = 10024 of compressed data. With size already limited by zip_extract, the casts to
        // int below fit too.
        if (length > size + size / 8 + 1024)
            return false;
        // stb wants 16 bits in hand for every code, even the last: zero
        // bytes behind the data stand where zlib's own stream has its check.
        constexpr size_t padding = 8;
        std::vector<char> input(static_cast<size_t>(length) + padding);
        // The extra byte keeps the buffer from being empty when size is 0, and lets data that runs
        // one byte over decode and then fail the size comparison in zip_extract.
        std::vector<char> output(static_cast<size_t>(size) + 1);
        if (length > 0 && std::fread(input.data(), 1, static_cast<size_t>(length), in) != length)
            return false;
        const int n = stbi_zlib_decode_noheader_buffer(output.data(), static_cast<int>(output.size()), input.data(),
                                                       static_cast<int>(input.size()));
        return n >= 0 && put(reinterpret_cast<const uint8_t*>(output.data()), static_cast<size_t>(n));
    }
#else
    bool inflate(uint64_t length, uint64_t) {
        z_stream z{};
        // Negative window bits select raw deflate, as zip members carry no zlib header or
        // checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        std::array<uint8_t, CHUNK> input;
        std::array<uint8_t, CHUNK> output;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            // Input is refilled only once zlib has used it up; a round may end with the output
            // full and input still waiting.
            if (z.avail_in == 0) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(length, input.size()));
                if (n == 0 || std::fread(input.data(), 1, n, in) != n)
                    break;  // the data ended before the stream did
                length -= n;
                z.next_in = input.data();
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            status = ::inflate(&z, Z_NO_FLUSH);
            if ((status != Z_OK && status != Z_STREAM_END) ||
                !put(output.data(), output.size() - z.avail_out))
                break;
        }
        // The loop is left by break, not return, so zlib's state is released on failures too.
        inflateEnd(&z);
        return status == Z_STREAM_END;
    }
#endif
};

}  // namespace

int zip_dir(zip_info_t* info) {
    // Cleared before anything can fail, so an error never leaves members of an earlier archive.
    info->members.clear();
    to7_file f = to7_open_regular(info->archive.c_str(), "rb");
    if (!f)
        return ZIP_CANNOT_OPEN;
    const uint64_t size = file_size(f.get());
    end_record end{};
    // The sum is taken in 64 bits: in 32, an offset of 0xFFFFFFF0 plus a size of 0x20 would wrap
    // to 0x10 and pass.
    if (!find_end(f.get(), size, end) || end.directory_size == 0 || end.directory_size > MAX_DIRECTORY ||
        uint64_t{end.directory_offset} + end.directory_size > size)
        return ZIP_NO_DIRECTORY;
    std::vector<uint8_t> dir(end.directory_size);
    if (!read_at(f.get(), end.directory_offset, dir.data(), dir.size()))
        return ZIP_NO_DIRECTORY;

    uint64_t at = 0;
    // Both the announced count and the bytes present limit the walk. A bad entry ends it, but
    // members found before that stay listed.
    for (int i = 0; i < end.entries && at + CENTRAL_SIZE <= dir.size(); ++i) {
        const uint8_t* h = &dir[at];
        if (u32(h) != CENTRAL_SIGNATURE)
            break;
        const uint16_t name_length = u16(h + 28);
        if (at + CENTRAL_SIZE + name_length > dir.size())
            break;
        // The values follow the field order of zip_member, not their order in the directory entry.
        zip_member m{std::string(reinterpret_cast<const char*>(h + CENTRAL_SIZE), name_length),
                     u32(h + 42), u32(h + 20), u32(h + 24), u32(h + 16), u16(h + 10)};
        if (ends_with_one_of(m.name, info->extensions))
            info->members.push_back(std::move(m));
        // The extra field and comment are skipped unread. If they lead past the end, the loop
        // condition stops before the next entry is touched.
        at += CENTRAL_SIZE + name_length + u16(h + 30) + u16(h + 32);
    }
    return info->members.empty() ? ZIP_NO_MEMBER : ZIP_OK;
}

int zip_extract(const char* archive, std::string& out, const zip_member& member, const char* extension,
                const char* dir) {
    out.clear();
    // Done before any file is opened; the size limit also bounds the buffers of the stb inflate.
    if (member.size > ZIP_MAX_MEMBER_SIZE || (member.method != 0 && member.method != 8))
        return ZIP_EXTRACT_FAILED;
    to7_file in = to7_open_regular(archive, "rb");
    if (!in)
        return ZIP_EXTRACT_FAILED;
    const uint64_t size = file_size(in.get());
    std::array<uint8_t, LOCAL_SIZE> local{};
    if (!read_at(in.get(), member.local_offset, local.data(), local.size()) || u32(local.data()) != LOCAL_SIGNATURE)
        return ZIP_EXTRACT_FAILED;
    // The lengths are read from the local header because its extra field may differ from the
    // central one. Offset 0, a 4-byte name and 28 extra bytes put the data at 0 + 30 + 4 + 28 =
    // 62.
    const uint64_t data = uint64_t{member.local_offset} + LOCAL_SIZE + u16(&local[26]) + u16(&local[28]);
    // The seek leaves the archive where member_reader starts reading.
    if (data + member.compressed_size > size || fseeko(in.get(), static_cast<off_t>(data), SEEK_SET) != 0)
        return ZIP_EXTRACT_FAILED;

    std::string name = std::string(dir) + "/unzip." + extension + ".XXXXXX";
    to7_file file = to7_open_temp(name);
    if (!file)
        return ZIP_EXTRACT_FAILED;
    member_reader r{in.get(), file.get()};
    const bool ok = (member.method == 0 ? r.copy(member.compressed_size) : r.inflate(member.compressed_size, member.size)) &&
                    r.written == member.size && r.crc == member.crc;
    // Closing comes first in the test, so the file is closed whether or not the extraction went
    // well, and a write error that appears only at closing counts as a failure.
    if (!to7_close(file) || !ok) {
        std::remove(name.c_str());
        return ZIP_EXTRACT_FAILED;
    }
    // Set only on success; on each failure `out` stays empty.
    out = name;
    return ZIP_OK;
}
