// The start-up command file's reading rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "frontend/run.h"

namespace {

const char* command_for(const std::string& file_text, const char* program) {
    // One file per test: ctest runs the tests of this program side by side.
    const std::filesystem::path p = std::filesystem::temp_directory_path() /
        (std::string("to7run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    std::ofstream(p, std::ios::binary) << file_text;
    EXPECT_EQ(psp_run_load_path(p.c_str()), 0);
    std::filesystem::remove(p);
    return psp_run_search(program);
}

TEST(RunFile, LinesNamesAndCommands) {
    std::string long_line(520, 'n');
    long_line += "tail=RUN\"\"\n";
    struct Case {
        std::string text;
        const char* program;
        const char* command;  // null: none
    } cases[] = {
        {"game=RUN\nGAME=LOAD\n", "Game", "LOAD\n"},
        {"one = RUN\n", "one", nullptr},
        {"one = RUN\n", "one ", " RUN\n"},
        {"x=A=B\r\n", "X", "A=B\n"},
        {"#c=RUN\n", "#c", nullptr},
        {"nothing here\n", "nothing here", nullptr},
        // The tail of a line longer than 511 characters is no line of its own.
        {long_line, "NNNNNNNNNTAIL", nullptr},
        {"#" + std::string(510, 'x') + "DEMO=EXEC\"\"\nnext=RUN\n", "DEMO", nullptr},
        {"#" + std::string(510, 'x') + "DEMO=EXEC\"\"\nnext=RUN\n", "next", "RUN\n"},
        {"last=NO LINE FEED", "LAST", "NO LINE FEED\n"},
        // The escape of a line feed is typed as one, and not doubled at the end.
        {"demo=LOADM\"\",,R\\n\n", "demo", "LOADM\"\",,R\n"},
        {"two=CLEAR\\nRUN\n", "two", "CLEAR\nRUN\n"},
        {"slash=A\\\\nB\n", "slash", "A\\nB\n"},
        {"empty=\n", "empty", "\n"},
    };
    for (const Case& c : cases) {
        const char* found = command_for(c.text, c.program);
        if (c.command)
            EXPECT_STREQ(found, c.command) << c.text;
        else
            EXPECT_EQ(found, nullptr) << c.text;
    }
}

TEST(RunFile, ALongCommandKeepsItsLineEndWithinWhatIsTyped) {
    const std::string body(200, 'A');
    const std::string command = command_for("long=" + body + "\n", "long");
    EXPECT_EQ(command, std::string(127, 'A') + "\n");
}

TEST(RunFile, BinaryJunkIsReadPastAndALaterLineStillCounts) {
    std::mt19937 random(7);
    std::string junk(8192, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    EXPECT_STREQ(command_for(junk + "\ngame=RUN\n", "game"), "RUN\n");
}

TEST(RunFile, MissingFileReadsNothing) {
    EXPECT_EQ(psp_run_load_path("/nonexistent/run.txt"), 1);
    EXPECT_EQ(psp_run_search(nullptr), nullptr);
}

}  // namespace
