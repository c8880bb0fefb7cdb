#include "frontend/run.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/text_file.h"

namespace {

struct run_command {
    std::string name;
    std::string command;
};
// In file order; the last line naming a program wins.
std::vector<run_command> psp_run_list;

// Room for the line end within what a command may type.
constexpr size_t kCommandText = 127;

// The line end is cut when the file is read: the command gets it back, so
// that it is entered as the built-in ones are. "\n" types a line feed and
// "\\" a backslash, as in the runner's typed texts; a command already
// ending with a line feed gets no second one.
std::string typed_command(const char* text) {
    std::string command;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '\\' && (c[1] == 'n' || c[1] == '\\')) {
            command += c[1] == 'n' ? '\n' : '\\';
            ++c;
        } else {
            command += *c;
        }
    }
    if (!command.empty() && command.back() == '\n')
        command.pop_back();
    return command.substr(0, kCommandText) + '\n';
}

}  // namespace

int psp_run_load_path(const char* path) {
    const bool read = to7_read_lines(path, [](char* line) {
        const char* eq = std::strchr(line, '=');
        if (line[0] == '#' || !eq)
            return;
        psp_run_list.push_back({std::string(line, static_cast<size_t>(eq - line)), typed_command(eq + 1)});
    });
    return read ? 0 : 1;
}

void psp_run_clear() { psp_run_list.clear(); }

int psp_run_load_file() { return psp_run_load_path("./run.txt"); }

const char* psp_run_search(const char* name) {
    if (!name)
        return nullptr;
    for (auto it = psp_run_list.rbegin(); it != psp_run_list.rend(); ++it) {
        if (strcasecmp(it->name.c_str(), name) == 0)
            return it->command.c_str();
    }
    return nullptr;
}
