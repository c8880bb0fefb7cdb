/*
 * Turns the command line into a runner_options, or into nothing once an error and the usage line
 * are on stderr. parse_options runs parse_into, which takes the arguments from left to right and
 * hands compound values such as NAME@FRAME to small parsers. Those parsers return false silently
 * and leave the message to parse_into, while parse_into and the checks after it have already
 * printed one when they return false. Limits that depend on two options are tested only after the
 * whole line is read, so --key may come before --frames. A failure can leave the structure half
 * filled, which is why parse_options drops it.
 */
#include "tools/headless/options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "controls/keys.h"

const char* const runner_usage = "usage: to7-headless [OPTION]...   (--help lists the options)";

// One option a line, with what it does.
const char* const runner_help =
    "usage: to7-headless [OPTION]...\n"
    "Runs the emulated machine without a display, as the program runs it.\n"
    "  --dir DIR                 the folder of to770.rom, cd90-640.rom and memo7/ (default: here)\n"
    "  --cart FILE               a MEMO7 cartridge (default: memo7/basic128.m7 when it exists)\n"
    "  --k7 FILE                 a cassette image, read only\n"
    "  --k7-writable             let the machine record onto the --k7 tape (a .k7 you may write)\n"
    "  --sap FILE                a disk image (.sap or .fd) in drive 0; a two-face .fd fills drives 0 and 1\n"
    "  --sap1 FILE               a disk image in drive 1\n"
    "  --frames N                run N frames of 1/50 s (default 50; under --debug: until quit)\n"
    "  --key NAME@FRAME[+HOLD]   press a key before FRAME, held HOLD frames (default 6)\n"
    "  --type TEXT@FRAME         type TEXT from FRAME on (\\n types a line feed)\n"
    "  --png FILE                write the last picture as PNG\n"
    "  --wav FILE                write the sound as WAV, 8-bit mono 44100 Hz\n"
    "  --dump ADDR:LEN           print LEN bytes of memory from hex ADDR at the end\n"
    "  --trace FILE              write every instruction run, with the registers\n"
    "  --bench                   run unpaced and print frames per second and times real speed\n"
    "  --save-state FILE@FRAME   write the machine's state once FRAME frames have run\n"
    "  --load-state FILE         start from a saved state (frames go on from its own)\n"
    "  --debug                   the debugger's prompt, the machine stopped before its first instruction\n"
    "  --debug-script FILE       run the debugger's commands of FILE, then go on as the options say\n"
    "  --symbols FILE            the symbols of to7-asm --symbols, for --debug or --debug-script\n"
    "  --help                    this list\n"
    "Relative file names start from where the runner is started. Status: 0 done, 1 failed, 2 wrong command line.";

namespace {

constexpr int DEFAULT_HOLD = 6;

// The whole string must be the number: "12x", " 12" and "+12" are refused, as is a value too large
// for int. A minus sign passes, so callers test the range themselves. After a refusal out may
// still have changed: "12x" leaves 12 in it.
bool to_int(std::string_view s, int& out, int base = 10) {
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc{} && end == s.data() + s.size();
}

// Decimal, or hexadecimal after "0x" or "$".
bool to_count(std::string_view s, int& out) {
    // from_chars knows no prefix even in base 16: it would read the 0 of "0x10" and stop at the x,
    // so the prefix is cut off first.
    if (s.starts_with("0x") || s.starts_with("0X"))
        return to_int(s.substr(2), out, 16);
    if (s.starts_with("$"))
        return to_int(s.substr(1), out, 16);
    return to_int(s, out);
}

// The exact spelling wins; only when it fails is the table searched without regard to case, and
// the first match is taken. Returns -1 when neither finds a key.
int key_by_name(const std::string& name) {
    const int exact = thom_get_key_from_name(name.c_str());
    if (exact >= 0)
        return exact;
    for (const psp_thom_key_t& k : psp_thom_key_info) {
        // This form of std::equal takes the second range's length from the first, so the lengths
        // must agree before it runs.
        if (name.size() == std::strlen(k.name) &&
            std::equal(name.begin(), name.end(), k.name, [](char a, char b) {
                // toupper is undefined for negative values other than EOF, which a plain char
                // above 0x7F can give; hence the casts.
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return k.key;
    }
    return -1;
}

// NAME@FRAME[+HOLD]; the name itself may be "@" or "+".
bool parse_key(const std::string& arg, key_press& out) {
    // Searching from the right lets "@@10" mean the key "@" at frame 10. The plus is then looked
    // for only after that last "@", so "+@5+3" is the key "+" at frame 5, held 3 frames.
    const size_t at = arg.rfind('@');
    if (at == std::string::npos || at == 0)
        return false;
    std::string_view when = std::string_view(arg).substr(at + 1);
    out.hold = DEFAULT_HOLD;
    if (const size_t plus = when.find('+'); plus != std::string_view::npos) {
        if (!to_int(when.substr(plus + 1), out.hold) || out.hold < 1)
            return false;
        when = when.substr(0, plus);
    }
    out.key = key_by_name(arg.substr(0, at));
    return out.key >= 0 && to_int(when, out.frame) && out.frame >= 0;
}

// "\n" in the text stands for a line feed (typed as CNT), "\\" for a backslash.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            // Skips the second character of the pair, so that an escaped backslash followed by n
            // gives a backslash and an n, not a line feed. A backslash before anything else, or at
            // the end, is kept as it is.
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool parse_text(const std::string& arg, typed_text& out) {
    const size_t at = arg.rfind('@');
    if (at == std::string::npos)
        return false;
    out.text = unescape(std::string_view(arg).substr(0, at));
    return to_int(std::string_view(arg).substr(at + 1), out.frame) && out.frame >= 0;
}

// The machine has no key for lower-case letters and a few signs: a script
// that types them must hear of it rather than see them dropped.
bool has_every_key(const std::string& text) {
    // Stops at the first character without a key and reports it here, so the caller returns false
    // with no message of its own.
    for (const char c : text) {
        if (thom_get_key_from_ascii(static_cast<unsigned char>(c)) >= 0)
            continue;
        char shown[8];
        const auto byte = static_cast<unsigned char>(c);
        if (std::isprint(byte))
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            std::snprintf(shown, sizeof shown, "\\x%02X", byte);
        std::fprintf(stderr, "to7-headless: --type: no key for the character %s\n", shown);
        return false;
    }
    return true;
}

bool parse_dump(const std::string& arg, memory_dump& out) {
    const size_t colon = arg.find(':');
    if (colon == std::string::npos)
        return false;
    std::string_view addr = std::string_view(arg).substr(0, colon);
    if (addr.starts_with("$"))
        addr.remove_prefix(1);
    else if (addr.starts_with("0x") || addr.starts_with("0X"))
        addr.remove_prefix(2);
    // The address is hexadecimal with or without a prefix, but the length is decimal unless
    // prefixed: "6100:10" is 10 bytes from 0x6100, "6100:$10" is 16. A length of 0x10000 covers
    // the whole 64 KB.
    return to_int(addr, out.address, 16) && out.address >= 0 && out.address <= 0xFFFF &&
           to_count(std::string_view(arg).substr(colon + 1), out.length) && out.length >= 0 && out.length <= 0x10000;
}

// FILE@FRAME; the name itself may hold "@".
bool parse_save_state(const std::string& arg, runner_options& o) {
    const size_t at = arg.rfind('@');
    if (at == std::string::npos || at == 0)
        return false;
    o.save_state = arg.substr(0, at);
    return to_int(std::string_view(arg).substr(at + 1), o.save_state_frame) && o.save_state_frame >= 0;
}

// Returns false so that a caller can report and give up in one statement.
bool fail(const char* what, const char* arg) {
    std::fprintf(stderr, "to7-headless: %s: %s\n", what, arg);
    return false;
}

bool parse_into(int argc, char** argv, runner_options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help") {
            std::printf("%s\n", runner_help);
            std::exit(0);
        }
        if (name == "--bench") {
            o.bench = true;
            continue;
        }
        if (name == "--k7-writable") {
            o.k7_writable = true;
            continue;
        }
        if (name == "--debug") {
            o.debug = true;
            continue;
        }
        std::string value;
        // Splits at the first "=", so a value may hold others. A flag written "--bench=1" missed
        // the comparisons above and ends as an unknown option.
        if (const size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (name.starts_with("--") && i + 1 < argc) {
            // The next argument is taken whatever it looks like: in "--png --bench", "--bench" is
            // the file name.
            value = argv[++i];
        } else {
            return fail("unknown or incomplete option", argv[i]);
        }
        const char* v = value.c_str();
        if (name == "--dir") {
            o.dir = value;
        } else if (name == "--cart") {
            o.cart = value;
        } else if (name == "--k7") {
            o.k7 = value;
        } else if (name == "--sap" || name == "--sap1") {
            std::string& drive = o.sap[name == "--sap1" ? 1 : 0];
            // An empty name marks a free drive, so a second image for it is an error; for the
            // other file options the last one given wins.
            if (!drive.empty())
                return fail("a drive asked for twice", name.c_str());
            drive = value;
        } else if (name == "--png") {
            o.png = value;
        } else if (name == "--wav") {
            o.wav = value;
        } else if (name == "--trace") {
            o.trace = value;
        } else if (name == "--frames") {
            if (!to_int(value, o.frames) || o.frames < 0)
                return fail("bad frame count", v);
            o.frames_given = true;
        } else if (name == "--debug-script") {
            o.debug_script = value;
        } else if (name == "--symbols") {
            o.symbols = value;
        } else if (name == "--key") {
            key_press k{};
            if (!parse_key(value, k))
                return fail("bad key (NAME@FRAME[+HOLD])", v);
            o.keys.push_back(k);
        } else if (name == "--type") {
            typed_text t;
            if (!parse_text(value, t))
                return fail("bad text (TEXT@FRAME)", v);
            if (!has_every_key(t.text))
                return false;
            o.texts.push_back(std::move(t));
        } else if (name == "--save-state") {
            if (!parse_save_state(value, o))
                return fail("bad state (FILE@FRAME)", v);
        } else if (name == "--load-state") {
            o.load_state = value;
        } else if (name == "--dump") {
            memory_dump d{};
            if (!parse_dump(value, d))
                return fail("bad dump (ADDR:LEN)", v);
            o.dumps.push_back(d);
        } else {
            return fail("unknown option", name.c_str());
        }
        // Catches "--png=" and the like, where an empty string would read as the option not given.
        // Numbers and compound values have already failed in their own parsers.
        if (value.empty())
            return fail("empty value", name.c_str());
    }
    return true;
}

// What would never happen in the run is a mistake in the command line: a
// press or a text at or past the last frame, a state to save after it.
bool within_the_run(const runner_options& o) {
    char frame[16];
    for (const key_press& k : o.keys) {
        std::snprintf(frame, sizeof frame, "%d", k.frame);
        // Frames count from 0, so with 50 frames a press at 49 is accepted and one at 50 is
        // refused.
        if (k.frame >= o.frames)
            return fail("--key: the frame lies past the run's last frame", frame);
    }
    for (const typed_text& t : o.texts) {
        std::snprintf(frame, sizeof frame, "%d", t.frame);
        if (t.frame >= o.frames)
            return fail("--type: the frame lies past the run's last frame", frame);
    }
    std::snprintf(frame, sizeof frame, "%d", o.save_state_frame);
    // The state is written after that many frames, so the count itself is allowed: 50 of 50
    // passes. The default of -1 passes too, since frames is never negative.
    if (o.save_state_frame > o.frames)
        return fail("--save-state: the frame lies past the run's end (--frames)", frame);
    return true;
}

}  // namespace

// Options that mean something only with others.
bool consistent(const runner_options& o) {
    if (!o.symbols.empty() && !o.debug && o.debug_script.empty())
        return fail("--symbols names addresses for the debugger: give --debug or --debug-script too", o.symbols.c_str());
    return true;
}

std::optional<runner_options> parse_options(int argc, char** argv) {
    runner_options o;
    // The first check to fail ends the chain, so one error is printed before the usage line.
    if (!parse_into(argc, argv, o) || !within_the_run(o) || !consistent(o)) {
        std::fprintf(stderr, "%s\n", runner_usage);
        return std::nullopt;
    }
    return o;
}
