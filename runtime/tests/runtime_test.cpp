// The runtime's calls as the program and the C library use them, each
// against what Linux does: the translations (open flags, stat's times,
// signal numbers) and the calls newlib gets wrong on its own (rename over a
// file, remove of a folder, mkdtemp).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so a comparison
// with "" does not prove that the file exists.
std::string read_text(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// ASSERT_NE returns from this helper alone: a failed open marks the test as failed, but its body
// runs on.
void write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// readdir gives entries in no fixed order, so the names are sorted to compare with a literal list.
// "." and ".." are kept, and a folder that can't be opened gives an empty list.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a fresh folder of its own under /tmp and deletes it afterwards, so tests share
// no files. It rests on the runtime's own mkdtemp: if that fails, SetUp fails and the test body is
// not run.
class Runtime : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp writes the chosen letters
        // over the X's in place.
        char pattern[] = "/tmp/to7runtime.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string file(const char* name) const { return dir + "/" + name; }
};

TEST_F(Runtime, OpenFlagsReachTheKernelAsLinuxReadsThem) {
    const std::string path = file("f");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    EXPECT_LT(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), 0) << "O_EXCL over an existing file";
    EXPECT_EQ(errno, EEXIST);

    fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // The mask leaves out other status bits that the kernel may report, so only the access mode
    // and the two translated flags are compared.
    EXPECT_EQ(fcntl(fd, F_GETFL) & (O_ACCMODE | O_APPEND | O_NONBLOCK), O_WRONLY | O_APPEND) << "read back as newlib's";
    // F_SETFL replaces the status flags as a whole, so O_APPEND has to be given again beside
    // O_NONBLOCK; the write below depends on it.
    ASSERT_EQ(fcntl(fd, F_SETFL, O_APPEND | O_NONBLOCK), 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    // Moves the offset to 0 so that the append shows: without O_APPEND, "de" would land on "abc"
    // and leave "dec" instead of "abcde".
    lseek(fd, 0, SEEK_SET);
    ASSERT_EQ(write(fd, "de", 2), 2);
    close(fd);
    EXPECT_EQ(read_text(path), "abcde") << "O_APPEND writes at the end whatever the offset";

    fd = open(path.c_str(), O_RDWR | O_TRUNC);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(read_text(path), "") << "O_TRUNC";
    EXPECT_LT(open(file("folder/none").c_str(), O_RDONLY), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Runtime, StatGivesSizeModeAndTimesOfTheFile) {
    const std::string path = file("s");
    write_text(path, std::string(5000, 'x'));
    // The mode given at creation is cut by the umask; chmod sets it exactly, so 0640 can be
    // compared below.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5000);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const time_t now = std::time(nullptr);
    EXPECT_LE(std::labs(static_cast<long>(st.st_mtim.tv_sec - now)), 60L) << "a 32-bit time widened, not garbled";

    struct stat folder {};
    ASSERT_EQ(stat(dir.c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    struct stat by_fd {};
    ASSERT_EQ(fstat(fileno(f), &by_fd), 0);
    // The same inode number by path and by descriptor shows that both calls fill this field of the
    // structure alike.
    EXPECT_EQ(by_fd.st_ino, st.st_ino);
    std::fclose(f);

    // The target "s" is read relative to the folder that holds the link, so the link names the
    // file written above. lstat must still report the link itself.
    ASSERT_EQ(symlink("s", file("link").c_str()), 0);
    struct stat link {};
    ASSERT_EQ(lstat(file("link").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_LT(stat(file("missing").c_str(), &st), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Runtime, RenameReplacesAnExistingFileAndRemoveTakesFolders) {
    write_text(file("new"), "new");
    write_text(file("old"), "old");
    ASSERT_EQ(std::rename(file("new").c_str(), file("old").c_str()), 0) << std::strerror(errno);
    EXPECT_EQ(read_text(file("old")), "new");
    // The listing shows that "new" is gone as well as that "old" has its text: a rename done as a
    // copy would leave both names.
    EXPECT_EQ(listing(dir), (std::vector<std::string>{".", "..", "old"}));

    ASSERT_EQ(mkdir(file("sub").c_str(), 0755), 0);
    EXPECT_LT(mkdir(file("sub").c_str(), 0755), 0);
    EXPECT_EQ(errno, EEXIST);
    // remove has to take a folder as rmdir does and a file as unlink does; the two calls here
    // cover one of each.
    EXPECT_EQ(std::remove(file("sub").c_str()), 0) << "an empty folder";
    EXPECT_EQ(std::remove(file("old").c_str()), 0) << "a file";
    EXPECT_LT(std::remove(file("old").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(listing(dir), (std::vector<std::string>{".", ".."}));
}

// The 300 names have 24 to 26 characters, 7690 bytes in all, so a directory buffer smaller than
// that must be refilled without losing or repeating an entry.
TEST_F(Runtime, ListingOfAFolderLargerThanOneRead) {
    std::vector<std::string> expected = {".", ".."};
    for (int i = 0; i < 300; ++i) {
        const std::string name = "entry_with_a_long_name_" + std::to_string(i);
        write_text(file(name.c_str()), "");
        expected.push_back(name);
    }
    // Text order puts "..._10" before "..._2", unlike the order of creation, so the expected names
    // are sorted the same way as listing() sorts.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(dir), expected);
    EXPECT_EQ(opendir(file("missing").c_str()), nullptr);
    write_text(file("plain"), "");
    EXPECT_EQ(opendir(file("plain").c_str()), nullptr) << "not a folder";
}

TEST_F(Runtime, WorkingDirectoryAndTemporaryFiles) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // getcwd gives the path with links resolved, so this equality needs /tmp to be a real folder
    // and not a link.
    EXPECT_EQ(std::string(here), dir);
    // The folder's path has 22 characters and needs 23 bytes with its end, far more than 4, so
    // getcwd must refuse with ERANGE rather than cut the path.
    char tiny[4];
    EXPECT_EQ(getcwd(tiny, sizeof tiny), nullptr);
    EXPECT_EQ(errno, ERANGE);
    // Goes back before TearDown deletes the folder, and so that later tests don't start in a
    // folder that is gone.
    ASSERT_EQ(chdir(old), 0);

    std::string pattern = file("t.XXXXXX");
    // mkstemp writes the name it chose into the string's own storage, so `pattern` holds the real
    // path afterwards.
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pattern.find("XXXXXX"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    close(fd);
    // No trailing XXXXXX: mkdtemp fails with EINVAL before it tries to make anything.
    char bad[] = "no-pattern";
    EXPECT_EQ(mkdtemp(bad), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

// Folders and links are followed as the kernel follows them: the saves
// replace the file a link names.
TEST_F(Runtime, RealpathFollowsLinksAndFolders) {
    // The tree is a/b/f, with "rel" a relative link to the file, "abs" an absolute link to the
    // folder a/b, and "loop" a link to itself.
    ASSERT_EQ(mkdir(file("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(file("a/b").c_str(), 0755), 0);
    write_text(file("a/b/f"), "");
    ASSERT_EQ(symlink("a/b/f", file("rel").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/a/b").c_str(), file("abs").c_str()), 0);
    ASSERT_EQ(symlink("loop", file("loop").c_str()), 0);
    // /tmp may itself be reached through a link, so the expected paths are built on the resolved
    // folder and not on `dir`.
    char real_dir[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), real_dir), nullptr);
    const std::string base = real_dir;
    struct Case {
        std::string path;
        std::string expected;  // empty: fails with `error`
        int error;
    };
    // "abs/.." tells following links from editing text: the link leads to a/b, whose parent is a,
    // while striking out "abs/.." as text would give the test's folder. "f/x" goes through a plain
    // file, hence ENOTDIR.
    for (const Case& c : {Case{dir + "/rel", base + "/a/b/f", 0}, Case{dir + "/abs/f", base + "/a/b/f", 0},
                          Case{dir + "/a/./b/../b//f", base + "/a/b/f", 0}, Case{dir + "/abs/..", base + "/a", 0},
                          Case{"/", "/", 0}, Case{dir + "/missing", "", ENOENT},
                          Case{dir + "/a/b/f/x", "", ENOTDIR}, Case{dir + "/loop", "", ELOOP}}) {
        // Cleared so that an error left by an earlier case can't pass for this one's.
        errno = 0;
        // With a null buffer realpath allocates the result, which is freed below; free takes the
        // null of a failed case too.
        char* got = realpath(c.path.c_str(), nullptr);
        if (c.expected.empty()) {
            EXPECT_EQ(got, nullptr) << c.path;
            EXPECT_EQ(errno, c.error) << c.path;
        } else {
            ASSERT_NE(got, nullptr) << c.path << ": " << std::strerror(errno);
            EXPECT_EQ(std::string(got), c.expected) << c.path;
        }
        std::free(got);
    }
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(file("a").c_str()), 0);
    char* relative = realpath("b/f", nullptr);
    // Changes back before the result is checked, so that a failed assertion doesn't leave the
    // process in the test's folder.
    ASSERT_EQ(chdir(old), 0);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(std::string(relative), base + "/a/b/f");
    std::free(relative);
}

TEST_F(Runtime, PreadReadsAtItsOffsetAndLeavesTheFilePosition) {
    write_text(file("p"), "0123456789");
    const int fd = open(file("p").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[4] = {};
    // Three bytes from offset 6 of "0123456789" are "678"; the position read by lseek afterwards
    // must still be 0.
    ASSERT_EQ(pread(fd, buffer, 3, 6), 3);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    EXPECT_EQ(pread(fd, buffer, 3, 20), 0) << "past the end";
    close(fd);
}

// The handheld's register window lies at 3 GB, past what a signed 32-bit
// offset holds: a sparse file with a mark there stands in for /dev/mem.
TEST_F(Runtime, MmapReachesAnOffsetPastTwoGigabytes) {
    const std::string path = file("big");
    constexpr unsigned long kRegisters = 0xC0000000ul;
    // dd seeks in blocks of 4096 bytes: 0xC0000000 / 4096 = 786432. The bytes before the mark are
    // a hole and take no space on file systems that support sparse files.
    const std::string mark = "printf MARK | dd of='" + path + "' bs=4096 seek=" + std::to_string(kRegisters / 4096) +
                             " conv=notrunc 2>/dev/null";
    ASSERT_EQ(std::system(mark.c_str()), 0);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Where off_t has 32 bits the cast gives -1073741824, so mmap has to carry the bits on as an
    // unsigned offset, page 786432.
    void* map = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(kRegisters));
    // The mapping keeps its own hold on the file, so the descriptor can go before the bytes are
    // read.
    close(fd);
    ASSERT_NE(map, MAP_FAILED) << std::strerror(errno);
    EXPECT_EQ(std::string(static_cast<const char*>(map), 4), "MARK");
    munmap(map, 4096);
    EXPECT_EQ(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, 0, 100), MAP_FAILED) << "an offset off a page";
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(Runtime, ShellCommandsAndTheirExitStatus) {
    struct Case {
        std::string command;
        int status;
    };
    for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"echo hi > '" + file("out") + "'", 0},
                          Case{"no-such-command-here 2>/dev/null", 127}}) {
        // system returns a wait status, not the exit code: "exit 3" comes back as 0x300, which the
        // macros take apart. 127 is the shell's code for a command it can't find.
        const int raw = std::system(c.command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << c.command;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.command;
    }
    EXPECT_EQ(read_text(file("out")), "hi\n") << "the shell ran in this working directory's world";
    EXPECT_NE(std::system(nullptr), 0) << "a shell is there";
    // $$ is the shell's own process number, so the shell dies by signal 9 and the status must say
    // killed, not exited.
    const int killed = std::system("kill -9 $$");
    EXPECT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(WTERMSIG(killed), 9);
}

TEST_F(Runtime, PollSeesAReadableFileAndAClosedDescriptor) {
    write_text(file("in"), "x");
    std::FILE* in = std::fopen(file("in").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    pollfd p{fileno(in), POLLIN, 0};
    // A regular file counts as readable at once, so the timeout of 1000 ms is not waited out.
    EXPECT_EQ(poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & POLLIN);
    std::fclose(in);
    pollfd closed{fileno(in) + 100, POLLIN, 0};
    EXPECT_EQ(poll(&closed, 1, 0), 1);
    EXPECT_TRUE(closed.revents & POLLNVAL);
}

TEST_F(Runtime, ClockAndSleep) {
    timeval before {}, after {};
    ASSERT_EQ(gettimeofday(&before, nullptr), 0);
    EXPECT_LE(std::labs(static_cast<long>(before.tv_sec - std::time(nullptr))), 1L);
    ASSERT_EQ(usleep(30000), 0);
    ASSERT_EQ(gettimeofday(&after, nullptr), 0);
    // The microseconds may go down when the second turns: from 5.990000 to 6.020000 is 1000000 +
    // (20000 - 990000) = 30000.
    const long long waited = (after.tv_sec - before.tv_sec) * 1000000LL + (after.tv_usec - before.tv_usec);
    EXPECT_GE(waited, 30000);
}

// A write past the file size limit fails with EFBIG once SIGXFSZ is ignored
// through the kernel (newlib's own signal() never reaches it).
TEST_F(Runtime, IgnoredSignalAndResourceLimitReachTheKernel) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    // Must come before the limit is lowered: with the default action, SIGXFSZ would end the test
    // process at the write.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers the soft limit and keeps the hard one, so the process may raise it again at the end
    // without privileges.
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int fd = open(file("big").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Of the 16 bytes, 10 fit under the limit: the write succeeds in part. The next one starts at
    // the limit and fails.
    const ssize_t written = write(fd, "0123456789abcdef", 16);
    const int error = written < 0 ? errno : 0;
    const ssize_t more = write(fd, "x", 1);
    // Read before close and setrlimit, which may change errno.
    const int more_error = errno;
    close(fd);
    // Limit and action are put back before the checks, so that a report from a failed check isn't
    // itself cut at 10 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(written, 10) << std::strerror(error);
    EXPECT_EQ(more, -1);
    EXPECT_EQ(more_error, EFBIG);
}

// volatile sig_atomic_t is the type a handler may portably store to while the main flow reads it.
// It holds the number the kernel passed, or 0 for no signal yet.
volatile sig_atomic_t caught = 0;
void on_signal(int sig) { caught = sig; }

// A handler set for newlib's SIGUSR1 catches Linux's (10), from another
// process and from kill, and returns through the kernel to the program.
TEST_F(Runtime, HandlersCatchTheSignalsLinuxSends) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
    EXPECT_EQ(std::system(("kill -USR1 " + std::to_string(getpid())).c_str()), 0);
    // Waits up to about a second, 1000 steps of 1 ms, and stops as soon as the handler has run.
    for (int i = 0; i < 1000 && !caught; ++i) usleep(1000);
    // newlib's SIGUSR1 is 30; the handler receives the number untranslated, hence 10.
    EXPECT_EQ(caught, 10);
    // Without the reset, the next loop would end at once on the first signal's value.
    caught = 0;
    EXPECT_EQ(kill(getpid(), SIGUSR1), 0);
    for (int i = 0; i < 1000 && !caught; ++i) usleep(1000);
    EXPECT_EQ(caught, 10);
    action.sa_handler = SIG_DFL;
    sigaction(SIGUSR1, &action, nullptr);
    // Signal 0 maps to 0, which sigaction refuses with EINVAL; _kill lets it through, since 0
    // there asks whether the process exists.
    EXPECT_LT(sigaction(0, &action, nullptr), 0);
    EXPECT_EQ(errno, EINVAL);

    // signal() and raise() as the C library's reach the kernel too.
    caught = 0;
    EXPECT_EQ(std::signal(SIGUSR2, on_signal), SIG_DFL);
    EXPECT_EQ(std::raise(SIGUSR2), 0);
    // No wait is needed: a signal that a single-threaded process sends itself is delivered before
    // kill returns. newlib's SIGUSR2, 31, arrives as 12.
    EXPECT_EQ(caught, 12);
    EXPECT_EQ(std::signal(SIGUSR2, SIG_DFL), on_signal);
}

// A save over the file size limit fails, instead of ending the program,
// once SIGXFSZ is ignored by signal() (as the runner and the program do).
TEST_F(Runtime, SignalIgnoredBySignalStaysIgnoredInTheKernel) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::FILE* f = std::fopen(file("w").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The ten bytes stay in stdio's buffer, so the limit of 4 is met at the flush, and that is
    // where the failure must show.
    std::fputs("0123456789", f);
    const bool failed = std::fflush(f) != 0;
    std::fclose(f);
    // As above, the limit and the action are restored before the check reports.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(failed);
}

}  // namespace
