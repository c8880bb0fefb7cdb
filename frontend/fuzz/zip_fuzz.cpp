// libFuzzer entry: any bytes as a zip archive. Listing must succeed or fail
// cleanly, and every listed member must extract whole or leave nothing behind.
#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/zip.h"
#include "fuzz/scratch_file.h"

namespace {

fuzz_scratch_file archive("to7-zip-fuzz");
fuzz_scratch_dir out_dir("to7-zip-fuzz-out");

// Members extracted per input: enough to reach each one's own fault, few
// enough to keep an archive of thousands of entries quick.
constexpr size_t kMaxExtracted = 4;

bool out_dir_empty() {
    DIR* d = opendir(out_dir.name.c_str());
    if (!d)
        return false;
    bool empty = true;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            empty = false;
    }
    closedir(d);
    return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zip_info_t info;
    info.archive = archive.write(data, size);
    info.extensions = {".k7"};
    const int listed = zip_dir(&info);
    if (listed != ZIP_OK && listed != ZIP_NO_DIRECTORY && listed != ZIP_NO_MEMBER)
        __builtin_trap();
    if (listed != ZIP_OK && !info.members.empty())
        __builtin_trap();

    for (size_t i = 0; i < info.members.size() && i < kMaxExtracted; ++i) {
        const zip_member& m = info.members[i];
        std::string out;
        const int r = zip_extract(info.archive.c_str(), out, m, "k7", out_dir.name.c_str());
        if (r == ZIP_OK) {
            struct stat st {};
            if (stat(out.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != m.size)
                __builtin_trap();  // reported whole but is not
            std::remove(out.c_str());
        } else if (r != ZIP_EXTRACT_FAILED || !out.empty()) {
            __builtin_trap();
        }
        if (!out_dir_empty())
            __builtin_trap();  // a failed extraction left a file behind
    }
    return 0;
}
