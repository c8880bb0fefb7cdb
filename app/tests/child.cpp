/*
 * Runs a program as a child process for tests and lets them watch it from outside. The constructor
 * builds the argument and environment arrays, forks, and has the child redirect its streams to
 * files in a scratch folder before it executes the program. From then on running() polls the
 * process and records its end in status_, which wait_for(), signal() and the destructor rely on.
 * The output readers load the stream files from disk, so they also work while the program runs.
 */
#include "app/tests/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace program_test {

scratch::scratch() {
    std::string pattern = (fs::temp_directory_path() / "to7program.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    path = pattern;
}

scratch::~scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void copy_skins(const fs::path& dir) {
    fs::copy(SKINS_DIR, dir / "graphics", fs::copy_options::recursive);
}

bool eventually(std::chrono::milliseconds limit, const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the clock, so even a zero limit gives the condition one try.
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

child::child(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<env_change>& env,
             const fs::path& input) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        bool changed = false;
        // An inherited variable named in env is dropped here whether it is to be set or removed;
        // the loop below adds back only those with a value, so no name appears twice.
        for (const auto& c : env) changed = changed || c.first == name;
        if (!changed)
            vars.push_back(var);
    }
    for (const auto& [name, value] : env)
        if (value)
            vars.push_back(name + "=" + *value);
    // Everything execve needs is built before fork: the child only makes
    // async-signal-safe calls.
    std::vector<char*> envp, args;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& a : argv_copy) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string dir = cwd.string();
    const std::string out = (streams_.path / "out").string();
    const std::string err = (streams_.path / "err").string();
    const std::string in_name = input.string();
    // Taken before the fork: if the test dies before prctl takes effect, no death signal comes,
    // but getppid() then differs from this.
    const pid_t test = getpid();

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        // The program ends with the test, however the test ends: killed by
        // a timeout it never reaches the destructor.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test)
            _exit(125);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Opened before chdir, so a relative input path is resolved from the test's folder, while
        // a relative argv[0] is resolved from cwd.
        const int in = open(in_name.c_str(), O_RDONLY);
        if (o < 0 || e < 0 || in < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || dup2(in, 0) < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
}

// The process is killed and reaped here, before the member streams_ deletes the folder its output
// goes to.
child::~child() {
    if (running()) {
        signal(SIGKILL);
        wait_for(std::chrono::seconds(5));
    }
}

std::optional<int> child::wait_for(std::chrono::milliseconds limit) {
    eventually(limit, [this] { return !running(); });
    return status_;
}

bool child::running() {
    if (status_ || pid_ <= 0)
        return false;
    int raw = 0;
    // WNOHANG makes this return 0 at once while the child lives. Success reaps it, after which the
    // pid may be reused, so status_ must stop later waits and signals.
    if (waitpid(pid_, &raw, WNOHANG) != pid_)
        return true;
    // Exit code 2 gives 2; death by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
}

int child::thread_count() const {
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid_) + "/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

void child::signal(int number) const {
    if (pid_ > 0 && !status_)
        kill(pid_, number);
}

std::string child::out() const { return slurp(streams_.path / "out"); }
std::string child::err() const { return slurp(streams_.path / "err"); }

}  // namespace program_test
