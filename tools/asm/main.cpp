// to7-asm: assembles a 6809 source file into a raw binary image.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/asm/asm.h"
#include "tools/asm/hexfile.h"
#include "tools/asm/k7.h"
#include "tools/asm/outputs.h"

namespace {

constexpr const char* USAGE =
    "usage: to7-asm SOURCE -o OUT [--org HEX] [--size N] [--fill BYTE] [--list FILE]\n"
    "               [--symbols FILE] [--depfile FILE] [-D NAME=VALUE]... [-I DIR]... [-Werror]\n"
    "               [--no-optimise] [--syntax NAME]\n"
    "               [--k7 NAME[.EXT] [--exec HEX] [--append] | --srec | --ihex]\n";

// Hex for --org; the others are decimal unless written $xx or 0xXX.
bool parse_number(const char* text, bool hex, long max, long& out) {
    // A prefix overrides the caller's base and is cut off before conversion. So "10" is 16 for
    // --org but 10 for --size, and "$10" is 16 for both. The result is stored only on success.
    std::string s(text);
    if (!s.empty() && s[0] == '$') {
        s.erase(0, 1);
        hex = true;
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.erase(0, 2);
        hex = true;
    }
    if (s.empty() || s.size() > 8) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, hex ? 16 : 10);
    // errno catches a value too large for long, and *end catches trailing characters such as the
    // "z" in "12z". The sign is tested on the text because "-0" converts to 0 and would pass the
    // range check.
    if (errno || *end || v < 0 || v > max || s[0] == '-' || s[0] == '+') return false;
    out = v;
    return true;
}

std::string make_escape(const std::string& path) {
    std::string out;
    for (char ch : path) {
        if (ch == ' ' || ch == '#' || ch == '\\') out += '\\';
        if (ch == '$') out += '$';
        out += ch;
    }
    return out;
}

// Returns the exit status for a bad command line, 2, so that main can report and leave in one
// statement. Failures in assembling or writing give 1.
int usage(const char* why) {
    std::fprintf(stderr, "to7-asm: %s\n%s", why, USAGE);
    return 2;
}

}  // namespace

// Runs in stages: read the options, check how they combine, assemble, build every output in
// memory, then write them together. Nothing is staged for writing until all the contents are
// complete.
int main(int argc, char** argv) {
    // Past a file-size limit a write fails and is reported, and the
    // temporary files are removed, instead of the signal ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    asm_options opt;
    std::string source, output, list_file, dep_file, symbol_file;
    std::optional<asm_k7_name> k7_name;
    // -1 means --exec was not given, since 0 is a valid address.
    long exec_address = -1;
    bool append = false;
    bool srec = false, intel = false;
    bool syntax_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. The argument is taken even if it starts with "-". At the end
        // of the list it returns false and leaves v alone.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        if (a == "-o") {
            if (!value(v)) return usage("-o needs a file name");
            output = v;
        } else if (a == "--org") {
            if (!value(v) || !parse_number(v, true, 0xFFFF, n)) return usage("--org needs a hex address");
            opt.org = static_cast<int>(n);
        } else if (a == "--size") {
            // The limit is inclusive: 0x10000 is the whole 64K address space.
            if (!value(v) || !parse_number(v, false, 0x10000, n)) return usage("--size needs a byte count up to 65536");
            opt.size = static_cast<int>(n);
        } else if (a == "--fill") {
            if (!value(v) || !parse_number(v, false, 0xFF, n)) return usage("--fill needs a byte value");
            opt.fill = static_cast<uint8_t>(n);
        } else if (a == "--list") {
            if (!value(v)) return usage("--list needs a file name");
            list_file = v;
            opt.listing = true;
        } else if (a == "--no-optimise") {
            opt.optimise = false;
        } else if (a == "-Werror") {
            opt.werror = true;
        } else if (a == "--symbols") {
            if (!value(v)) return usage("--symbols needs a file name");
            symbol_file = v;
        } else if (a == "--depfile") {
            if (!value(v)) return usage("--depfile needs a file name");
            dep_file = v;
        } else if (a.rfind("-D", 0) == 0) {
            // Both "-DNAME=1" and "-D NAME=1" are accepted; only an empty remainder makes the next
            // argument the definition.
            std::string def = a.size() > 2 ? a.substr(2) : "";
            if (def.empty()) {
                if (!value(v)) return usage("-D needs NAME=VALUE");
                def = v;
            }
            // Split at the first "=", so "A=B=C" defines A as "B=C". Without one, the name is
            // defined with empty text.
            size_t eq = def.find('=');
            if (eq == std::string::npos)
                opt.defines.emplace_back(def, "");
            else
                opt.defines.emplace_back(def.substr(0, eq), def.substr(eq + 1));
        } else if (a.rfind("-I", 0) == 0) {
            std::string dir = a.size() > 2 ? a.substr(2) : "";
            if (dir.empty()) {
                if (!value(v)) return usage("-I needs a folder");
                dir = v;
            }
            opt.include_dirs.push_back(dir);
        } else if (a == "--k7") {
            // The assignment inside the condition keeps the parsed name; an empty optional means
            // the name did not fit.
            if (!value(v) || !(k7_name = asm_K7ParseName(v)))
                return usage("--k7 needs a name of up to 8 characters, with an extension of up to 3");
        } else if (a == "--exec") {
            if (!value(v) || !parse_number(v, true, 0xFFFF, exec_address)) return usage("--exec needs a hex address");
        } else if (a == "--syntax") {
            if (!value(v) || !asm_SyntaxByName(v, opt.syntax))
                return usage(("--syntax needs one of: " + asm_SyntaxNames()).c_str());
            syntax_given = true;
        } else if (a == "--srec") {
            srec = true;
        } else if (a == "--ihex") {
            intel = true;
        } else if (a == "--append") {
            append = true;
        } else if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            // Must come after the known options, as it catches anything else that starts with "-",
            // a lone "-" included.
            return usage(("unknown option " + a).c_str());
        } else if (source.empty()) {
            source = a;
        } else {
            return usage("only one source file");
        }
    }
    // These checks wait for the end of the loop because options may come in any order.
    if (source.empty() || output.empty()) return usage("a source file and -o OUT are needed");
    if (!k7_name && (exec_address >= 0 || append)) return usage("--exec and --append go with --k7");
    if ((srec ? 1 : 0) + (intel ? 1 : 0) + (k7_name ? 1 : 0) > 1) return usage("one output format at a time");

    // The source name decides the syntax only when --syntax did not, wherever that option stood on
    // the command line.
    if (!syntax_given) opt.syntax = asm_SyntaxOfFile(source);
    asm_result res = asm_AssembleFile(source, opt);
    // Warnings are printed even when assembly succeeds; errors follow them.
    for (const std::string& w : res.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    for (const std::string& e : res.errors) std::fprintf(stderr, "%s\n", e.c_str());
    const std::string destination = asm_output_destination(output);
    if (!res.ok) {
        // A stale image from an earlier run must not pass for this one; a
        // tape being added to keeps what it had. Only a regular file goes.
        if (!append && asm_output_refusal(destination).empty()) std::remove(destination.c_str());
        return 1;
    }
    std::vector<uint8_t> out = res.image;
    if (srec || intel) {
        // A negative res.start means the program gave no start address, so execution begins at the
        // base of the image.
        const int start = res.start >= 0 ? res.start : res.base;
        std::string text = srec ? asm_SRecords(res.base, res.image, start, res.runs)
                                : asm_IntelHex(res.base, res.image, start, res.runs);
        out.assign(text.begin(), text.end());
    }
    if (k7_name) {
        // --exec comes first, then the program's own start address, then the base. "--exec 0"
        // still counts, because only a negative value means absent.
        const int start = exec_address >= 0 ? static_cast<int>(exec_address) : res.start >= 0 ? res.start : res.base;
        out = asm_K7MachineCode(*k7_name, res.base, res.image, start);
        std::vector<uint8_t> tape;
        std::string why;
        // The existing tape is read before anything is staged, so a failed read ends the run with
        // the old file as it was.
        if (append && !asm_read_existing(destination, tape, why)) {
            std::fprintf(stderr, "to7-asm: cannot append to %s: %s\n", output.c_str(), why.c_str());
            return 1;
        }
        // The old tape goes in front and the new program follows it. Without --append, tape is
        // empty and this changes nothing.
        out.insert(out.begin(), tape.begin(), tape.end());
    }
    std::string deps;
    if (!dep_file.empty()) {
        // Gives one rule, such as "out.bin: main.asm defs.asm". The target is the name passed to
        // -o, not the resolved destination, so that it matches what the makefile calls it.
        deps = make_escape(output) + ":";
        for (const std::string& f : res.files) deps += " " + make_escape(f);
        deps += "\n";
    }
    const std::string table = symbol_file.empty() ? std::string() : asm_SymbolTable(res.symbols);
    // Every output is written beside its file first; none replaces its old
    // file unless all of them could be written.
    asm_outputs files;
    // The entries hold references and raw pointers into the strings and buffers above, so none of
    // those may be changed or resized from here until staging is done. An empty path marks an
    // output that was not asked for; the image always has one, as checked earlier.
    const struct {
        const std::string& path;
        const void* data;
        size_t size;
    } wanted[] = {
        {output, out.data(), out.size()},
        {list_file, res.listing.data(), res.listing.size()},
        {symbol_file, table.data(), table.size()},
        {dep_file, deps.data(), deps.size()},
    };
    for (const auto& w : wanted) {
        std::string why;
        // One failure here returns before commit, leaving the old outputs in place.
        if (!w.path.empty() && !files.stage(w.path, w.data, w.size, why)) {
            std::fprintf(stderr, "to7-asm: cannot write %s: %s\n", w.path.c_str(), why.c_str());
            return 1;
        }
    }
    // Reached only when every requested output has been staged.
    if (std::string why; !files.commit(why)) {
        std::fprintf(stderr, "to7-asm: cannot write %s\n", why.c_str());
        return 1;
    }
    return 0;
}
