// Reading the desktop's clipboard through the first helper program on PATH,
// and what of a pasted text is typed.
#include "controls/clipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "controls/keys.h"
#include "controls/pc_text.h"
#include "fake_path.h"

namespace controls_test {
namespace {

// Runs clipboard_read against shell scripts that fake_path puts on PATH, then checks how pasted
// text becomes typed characters and keys. Each clipboard test builds a fake_path first and keeps
// it alive across the read, since its destructor restores PATH and deletes the scripts. A read
// yields a status and a text, and the two are checked separately because a failing helper may
// already have printed something. The pasted-text tests start no program and compare against the
// key table.
TEST(Clipboard, XclipComesFirstThenWlPasteEachWithItsArguments) {
    const struct {
        std::vector<std::string> tools;  // each prints "from" and its name
        const char *text, *args;
    } cases[] = {
        {{"xclip", "wl-paste"}, "from xclip", "-selection\nclipboard\n-o\n"},
        {{"wl-paste"}, "from wl-paste", "--no-newline\n"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the second one holds neither the first case's xclip nor
        // its noted arguments.
        fake_path path;
        for (const std::string& tool : c.tools) path.printing(tool, "from " + tool);
        const clipboard_text clip = clipboard_read();
        EXPECT_EQ(clip.status, clipboard_status::read);
        EXPECT_EQ(clip.text, c.text);
        EXPECT_EQ(path.args(), c.args);
    }
}

TEST(Clipboard, NoToolOnPathNorInTheWorkingDirectory) {
    fake_path path;
    setenv("PATH", "", 1);
    EXPECT_EQ(clipboard_read().status, clipboard_status::no_tool);
    // A relative entry would run what lies in the working directory.
    const auto old = std::filesystem::current_path();
    // The planted xclip now lies in the working directory. The PATH ".:bin:" reaches it twice, by
    // the dot and by the empty entry after the last colon.
    std::filesystem::current_path(path.dir());
    path.printing("xclip", "planted");
    setenv("PATH", ".:bin:", 1);
    EXPECT_EQ(clipboard_read().status, clipboard_status::no_tool);
    std::filesystem::current_path(old);
    unsetenv("PATH");
    EXPECT_EQ(clipboard_read().status, clipboard_status::no_tool);
}

TEST(Clipboard, AFailingHelperIsAFailureEvenAfterOutput) {
    fake_path path;
    path.tool("xclip", "printf 'half'\nexit 1");
    const clipboard_text clip = clipboard_read();
    EXPECT_EQ(clip.status, clipboard_status::failed);
    EXPECT_EQ(clip.text, "");
}

TEST(Clipboard, AHelperThatHangsIsGivenUp) {
    fake_path path;
    // exec turns the shell itself into the sleeper, so the helper stays one process. The 'x'
    // before it means that some output has arrived when the hang begins.
    path.tool("xclip", "printf 'x'\nexec /bin/sleep 30");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(clipboard_read().status, clipboard_status::failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Clipboard, ALongClipboardIsCutAtTheLimit) {
    fake_path path;
    path.printing("xclip", std::string(kClipboardLimit + 5000, 'A'));
    const clipboard_text clip = clipboard_read();
    EXPECT_EQ(clip.status, clipboard_status::cut);
    EXPECT_EQ(clip.text, std::string(kClipboardLimit, 'A'));
    // Replaces the first script's output, one limit's worth of bytes with nothing behind it.
    path.printing("xclip", std::string(kClipboardLimit, 'B'));
    EXPECT_EQ(clipboard_read().status, clipboard_status::read) << "exactly the limit is whole";
}

TEST(PastedText, LineEndsTypeReturnAndLettersTheirKeys) {
    // RETURN's code in the layout is 9, the same as a tab. The third case therefore gives a single
    // return: the pasted tab and the byte 4 are dropped, and only the line feed becomes one.
    const char ret = static_cast<char>(kbd_layout[thom_key("RETURN")].char_code);
    const struct {
        std::string pasted, typed;
    } cases[] = {
        {"run\n", std::string("RUN") + ret},
        {"A\r\nB\rC\n\nD", std::string("A") + ret + "B" + ret + "C" + ret + ret + "D"},
        {"x=1;\t\x04\x0A!", std::string("X=1;") + ret + "!"},
        {"caf\xC3\xA9 {~}", "CAF "},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_text_command(c.pasted), c.typed) << c.pasted;
}

TEST(PastedText, CharactersOfThePcKeyboard) {
    const struct {
        uint32_t code;
        const char* key;
    } cases[] = {
        {'a', "A"}, {'Z', "Z"}, {'!', "!"}, {'0', "0"}, {' ', "SPACE"}, {4, "DELETE"}, {10, "CNT"}, {9, "RETURN"},
    };
    // Single codes are looked up differently from pasted text: here 10 is CNT and 4 is DELETE,
    // while in a paste a line feed types RETURN and a 4 is dropped.
    for (const auto& c : cases) EXPECT_EQ(pc_text_key(c.code), thom_key(c.key)) << c.code;
    for (uint32_t code : {0u, 3u, 27u, 127u, 0xE9u, 0xFFu, 0x20ACu, 0xFFFFFFFFu}) EXPECT_EQ(pc_text_key(code), -1) << code;
}

}  // namespace
}  // namespace controls_test
