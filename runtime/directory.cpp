// Directory listing over getdents(2), which newlib does not provide.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/kernel.h"

// Reads a folder in batches of kernel records: opendir allocates the state, readdir hands out one
// record per call and refills the buffer once next reaches end. The entry returned lives inside
// the state, so the next readdir overwrites it and closedir frees it.
struct to7_dir {
    int fd;
    int next;
    int end;
    struct dirent entry;
    // Records are read in place as dirent32, whose 32-bit fields need this alignment.
    alignas(4) char records[4096];
};

extern "C" {

DIR* opendir(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return nullptr;
    auto* dir = static_cast<DIR*>(std::malloc(sizeof(DIR)));
    if (!dir) {
        close(fd);
        errno = ENOMEM;
        return nullptr;
    }
    dir->fd = fd;
    // Equal positions mean an empty buffer, so the first readdir fetches a batch.
    dir->next = dir->end = 0;
    return dir;
}

// 2.4's records carry no file type: callers that need it stat the entry.
struct dirent* readdir(DIR* dir) {
    if (dir->next >= dir->end) {
        const long n = kernel::call_with<kernel::nr_getdents>(dir->fd, dir->records, sizeof dir->records);
        // Zero is the end of the folder and leaves errno alone; an error has set it.
        if (n <= 0) return nullptr;
        dir->next = 0;
        dir->end = static_cast<int>(n);
    }
    const auto* record = reinterpret_cast<const kernel::dirent32*>(dir->records + dir->next);
    dir->next += record->reclen;
    dir->entry.d_ino = static_cast<ino_t>(record->ino);
    dir->entry.d_type = DT_UNKNOWN;
    // The name starts at byte 10, so a 20-byte record leaves room for 10 bytes; longer ones are
    // cut at 255 for the terminator.
    const size_t room = record->reclen - offsetof(kernel::dirent32, name);
    const size_t length = strnlen(record->name, room < sizeof dir->entry.d_name ? room : sizeof dir->entry.d_name - 1);
    std::memcpy(dir->entry.d_name, record->name, length);
    dir->entry.d_name[length] = '\0';
    return &dir->entry;
}

void rewinddir(DIR* dir) {
    lseek(dir->fd, 0, SEEK_SET);
    // Records already fetched must go too, or readdir would finish the old batch first.
    dir->next = dir->end = 0;
}

int closedir(DIR* dir) {
    const int r = close(dir->fd);
    std::free(dir);
    return r;
}

}  // extern "C"
