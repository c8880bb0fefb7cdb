// Key matrix, joysticks, light-pen lines and the shifted-key service.
#include <vector>

#include "fixture.h"
#include "frontend/thom.h"
#include "machine/keyboard.h"
#include "machine/registers.h"

namespace machine_test {
namespace {

// These numbers are what to7_HandleKeyPress takes, not places in the matrix: 40 clears bit 5 of
// row 5, while 18 clears bit 6 of row 1 and needs SHIFT as well.
enum : int { KEY_1 = 0, KEY_BANG = 18, KEY_STOP = 35, KEY_CNT = 36, KEY_SHIFT = 38, KEY_A = 40, KEY_SPACE = 66 };

class Keyboard : public machine_test {
protected:
    // The base must run first, as it builds the machine. The input reset then gives each test the
    // same start, with keys up and no locks.
    void SetUp() override {
        machine_test::SetUp();
        THOM.psp_active_joystick = 0;
        to7_InputReset(0, 0);
    }
    // The stick selection is a global that outlives the machine, so it goes back to 0 for
    // whichever test runs next.
    void TearDown() override {
        THOM.psp_active_joystick = 0;
        machine_test::TearDown();
    }
    // Rows are active low: a held key shows as a 0 bit, so 0xFF is a row with nothing pressed.
    static bool all_rows_up() {
        for (int r : key_row)
            if (r != 0xFF) return false;
        return true;
    }
};

TEST_F(Keyboard, PlainKeyClearsAndRestoresItsBit) {
    to7_HandleKeyPress(KEY_A, 1);
    EXPECT_EQ(key_row[5], 0xDF);
    to7_HandleKeyPress(KEY_A, 0);
    EXPECT_TRUE(all_rows_up());
}

// SHIFT is bit 0 of row 7, hence 0xFE there; the key itself is bit 6 of row 1, hence 0xBF.
TEST_F(Keyboard, ShiftedKeyPressesShiftWithIt) {
    to7_HandleKeyPress(KEY_BANG, 1);
    EXPECT_EQ(key_row[1], 0xBF);
    EXPECT_EQ(key_row[7], 0xFE);
    to7_HandleKeyPress(KEY_BANG, 0);
    EXPECT_TRUE(all_rows_up());
}

TEST_F(Keyboard, ShiftedKeyReleasesAHeldShiftForItsDuration) {
    to7_HandleKeyPress(KEY_SHIFT, 1);
    to7_HandleKeyPress(KEY_BANG, 1);
    // SHIFT is held, yet its bit reads up: a shifted key inverts the line instead of just pulling
    // it down.
    EXPECT_EQ(key_row[7], 0xFF);
    to7_HandleKeyPress(KEY_BANG, 0);
    // KEY_SHIFT was never released, so its bit drops again once the shifted key is gone.
    EXPECT_EQ(key_row[7], 0xFE);
}

// SHIFT follows what is held, whatever order the presses and releases come in.
TEST_F(Keyboard, ShiftFollowsTheHeldKeysInAnyOrder) {
    enum : int { KEY_QUESTION = 30, KEY_SHIFT_R = 39 };
    // shift_after is the expected state of the matrix line after the step, not whether a SHIFT key
    // is held.
    struct Step {
        int key, down;
        bool shift_after;
    };
    // The line is down when exactly one of two things holds: a SHIFT key is held, or at least one
    // shifted key is. In the first run SHIFT alone gives down, adding ? gives up, letting SHIFT go
    // leaves ? alone and gives down, and releasing ? gives up.
    const std::vector<std::vector<Step>> runs = {
        // SHIFT let go before the shifted key: nothing may stay down.
        {{KEY_SHIFT, 1, true}, {KEY_QUESTION, 1, false}, {KEY_SHIFT, 0, true}, {KEY_QUESTION, 0, false}},
        // Two shifted keys held together both need SHIFT.
        {{KEY_BANG, 1, true}, {KEY_QUESTION, 1, true}, {KEY_BANG, 0, true}, {KEY_QUESTION, 0, false}},
        // Both SHIFT keys are one key of the matrix.
        {{KEY_SHIFT, 1, true}, {KEY_SHIFT_R, 1, true}, {KEY_SHIFT, 0, true}, {KEY_SHIFT_R, 0, false}},
        // A repeated press is not counted twice.
        {{KEY_BANG, 1, true}, {KEY_BANG, 1, true}, {KEY_BANG, 0, false}},
        // Plain keys leave SHIFT alone.
        {{KEY_SHIFT, 1, true}, {KEY_A, 1, true}, {KEY_SHIFT, 0, false}, {KEY_A, 0, false}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        // Clears held keys left by a failed run, so one wrong step is not reported again by the
        // runs after it.
        to7_InputReset(0, 0);
        for (size_t i = 0; i < runs[r].size(); ++i) {
            const Step& st = runs[r][i];
            to7_HandleKeyPress(st.key, st.down);
            EXPECT_EQ((key_row[7] & 0x01) == 0, st.shift_after) << "run " << r << " step " << i;
        }
        EXPECT_TRUE(all_rows_up()) << "run " << r;
    }
    // While ! and ? are held, the ROM sees their rows with SHIFT down.
    to7_HandleKeyPress(KEY_BANG, 1);
    to7_HandleKeyPress(KEY_QUESTION, 1);
    // 0xBE has bits 6 and 0 clear, one for each of the two keys, which share row 1.
    EXPECT_EQ(key_row[1], 0xBE);
    EXPECT_EQ(key_row[7], 0xFE);
}

// A SHIFT lock set by the reset acts like a held SHIFT key: the shifted key lifts the line while
// it is down and gives it back on release.
TEST_F(Keyboard, ShiftLockedByTheInputResetIsInvertedByAShiftedKey) {
    to7_InputReset(1, 1);
    EXPECT_EQ(key_row[7], 0xFE);
    to7_HandleKeyPress(KEY_BANG, 1);
    EXPECT_EQ(key_row[7], 0xFF);
    to7_HandleKeyPress(KEY_BANG, 0);
    EXPECT_EQ(key_row[7], 0xFE);
}

TEST_F(Keyboard, KeysWithoutMatrixPositionAndUnknownNumbersDoNothing) {
    // The braces around KEY_STOP turn it into an int; without them the list would mix two types
    // and the loop would not compile.
    for (int key : {int{KEY_STOP}, -1, 81, 1000}) {
        to7_HandleKeyPress(key, 1);
        EXPECT_TRUE(all_rows_up()) << key;
    }
    // 0xFF and 0xCF are the resting joystick inputs, so a stray number that fell through to the
    // stick handling would show here.
    EXPECT_EQ(pia_ext.porta.idr, 0xFF);
    EXPECT_EQ(pia_ext.portb.idr, 0xCF);
}

// One press or release and the port value it must leave. Inputs are active low: bits 0 to 3 are
// up, down, left and right of the first stick, and the second stick uses the upper four bits.
struct joy_step {
    int key;
    int down;
    int port_a;  // extension PIA port A inputs afterwards
};

struct joy_case {
    const char* name;
    int stick;
    std::vector<joy_step> steps;
};

// The stick's switches are independent: two perpendicular directions give
// a diagonal; of two opposite ones the latest counts.
TEST_F(Keyboard, JoystickShowsDiagonalsAndTheLatestOfOppositeDirections) {
    // In the opposite-direction cases the older switch is hidden, not forgotten: up gives 0xFE,
    // adding down gives 0xFD with the up bit back at 1, and releasing down returns to 0xFE because
    // up is still held.
    const joy_case cases[] = {
        {"up then left: a diagonal", 0,
         {{TO7_KEY_JOY_UP, 1, 0xFE}, {TO7_KEY_JOY_LEFT, 1, 0xFA}, {TO7_KEY_JOY_LEFT, 0, 0xFE}, {TO7_KEY_JOY_UP, 0, 0xFF}}},
        {"down and right, the older one released first", 0,
         {{TO7_KEY_JOY_DOWN, 1, 0xFD}, {TO7_KEY_JOY_RIGHT, 1, 0xF5}, {TO7_KEY_JOY_DOWN, 0, 0xF7}, {TO7_KEY_JOY_RIGHT, 0, 0xFF}}},
        {"up then down: the latest", 0,
         {{TO7_KEY_JOY_UP, 1, 0xFE}, {TO7_KEY_JOY_DOWN, 1, 0xFD}, {TO7_KEY_JOY_DOWN, 0, 0xFE}, {TO7_KEY_JOY_UP, 0, 0xFF}}},
        {"left then right, the older released while the latest is held", 0,
         {{TO7_KEY_JOY_LEFT, 1, 0xFB}, {TO7_KEY_JOY_RIGHT, 1, 0xF7}, {TO7_KEY_JOY_LEFT, 0, 0xF7}, {TO7_KEY_JOY_RIGHT, 0, 0xFF}}},
        {"a diagonal, then the opposite of one of its directions", 0,
         {{TO7_KEY_JOY_UP, 1, 0xFE}, {TO7_KEY_JOY_RIGHT, 1, 0xF6}, {TO7_KEY_JOY_LEFT, 1, 0xFA}, {TO7_KEY_JOY_LEFT, 0, 0xF6}}},
        {"release of a direction not held", 0, {{TO7_KEY_JOY_DOWN, 1, 0xFD}, {TO7_KEY_JOY_UP, 0, 0xFD}}},
        {"second stick", 1, {{TO7_KEY_JOY_RIGHT, 1, 0x7F}, {TO7_KEY_JOY_DOWN, 1, 0x5F}, {TO7_KEY_JOY_DOWN, 0, 0x7F}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases end with a direction still held, so each needs a reset to start from 0xFF.
        to7_InputReset(0, 0);
        THOM.psp_active_joystick = c.stick;
        for (const auto& s : c.steps) {
            to7_HandleKeyPress(s.key, s.down);
            EXPECT_EQ(pia_ext.porta.idr, s.port_a) << s.key << (s.down ? " down" : " up");
        }
    }
}

// Fire is bit 6 of port B for the first stick and bit 7 for the second: from the resting 0xCF they
// give 0x8F and 0x4F.
TEST_F(Keyboard, FireButtonOfEachStick) {
    to7_HandleKeyPress(TO7_KEY_JOY_FIRE, 1);
    EXPECT_EQ(pia_ext.portb.idr, 0x8F);
    // Bit 7 of the control register is clear while the button is down and set once it is released.
    EXPECT_EQ(pia_ext.porta.cr & 0x80, 0);
    to7_HandleKeyPress(TO7_KEY_JOY_FIRE, 0);
    EXPECT_EQ(pia_ext.portb.idr, 0xCF);
    EXPECT_EQ(pia_ext.porta.cr & 0x80, 0x80);
    THOM.psp_active_joystick = 1;
    to7_HandleKeyPress(TO7_KEY_JOY_FIRE, 1);
    EXPECT_EQ(pia_ext.portb.idr, 0x4F);
}

TEST_F(Keyboard, InputResetReleasesEverythingAndSetsTheChosenLocks) {
    to7_HandleKeyPress(KEY_A, 1);
    to7_HandleKeyPress(TO7_KEY_JOY_UP, 1);
    to7_HandleKeyPress(TO7_KEY_JOY_FIRE, 1);
    to7_HandleMouseClick(1, 0);
    // Proves that the click registered; without it the later check for 0 could pass with the reset
    // doing nothing.
    ASSERT_EQ(mc6846.prc & 0x02, 0x02);
    to7_InputReset(0, 0);
    EXPECT_TRUE(all_rows_up());
    EXPECT_EQ(pia_ext.porta.idr, 0xFF);
    EXPECT_EQ(pia_ext.portb.idr, 0xCF);
    EXPECT_EQ(pia_ext.porta.cr & 0xC0, 0xC0);
    EXPECT_EQ(mc6846.prc & 0x02, 0);

    // The first argument chooses the locks and the second gives their states: 7 chooses all three,
    // and 3 leaves bit 2 at 0, which means lower case.
    to7_InputReset(7, 3);  // SHIFT and CNT down, lower case
    EXPECT_EQ(key_row[7], 0xFE);
    EXPECT_EQ(key_row[6], 0xDF);
    EXPECT_EQ(mc6846.prc & 0x08, 0x08);
    to7_InputReset(4, 4);  // upper case
    EXPECT_EQ(mc6846.prc & 0x08, 0);
    EXPECT_TRUE(all_rows_up());
}

TEST_F(Keyboard, InitPatchesTheKeyCodeTableAndPlantsTheServiceTraps) {
    // The idle ROM is 0xFF outside its code and reset vector, so other values at these addresses
    // were put there by to7_Init.
    const std::pair<int, int> patched[] = {
        {0xFD17, 0x25}, {0xFD19, 0x3A}, {0xFD25, 0x3C}, {0xFD2D, 0x3B}, {0xF1F2, 0x02}, {0xFBD3, 0x02}, {0xFBD4, 0x39},
    };
    for (const auto& [address, value] : patched) EXPECT_EQ(read(address), value) << std::hex << address;
    EXPECT_EQ(read(0xF1F3), 0xFF);  // the branch offset of the ROM stays
}

TEST(DoKeyShift, TranslatesShiftedCodesOnlyWhenNIsSet) {
    struct row {
        int b, cc, b_after, cc_after;
    };
    // N is 0x08 in the condition codes. A translated code clears N and keeps the other flags, as
    // 0xF8 to 0xF0 shows; a code with no shifted form, such as 0x41, leaves N set.
    const row rows[] = {
        {0x31, 0x08, 0x26, 0x00}, {0x41, 0x08, 0x41, 0x08}, {0x31, 0x00, 0x31, 0x00}, {0x25, 0x09, 0x29, 0x01},
        {0x2A, 0x08, 0x24, 0x00}, {0x3C, 0x08, 0x3E, 0x00}, {0x37, 0xF8, 0x20, 0xF0}, {0x3D, 0x08, 0x3D, 0x08},
    };
    for (const auto& r : rows) {
        int b = r.b, cc = r.cc;
        DoKeyShift(&b, &cc);
        EXPECT_EQ(b, r.b_after) << std::hex << r.b;
        EXPECT_EQ(cc, r.cc_after) << std::hex << r.b;
    }
}

TEST(GetLightpen, GivesThePositionAndClearsCarry) {
    to7_HandleMouseMotion(123, 45);
    int x = 0, y = 0, cc = 0xFF;
    GetLightpen(&x, &y, &cc);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_EQ(cc, 0xFE);
    // The position is kept between calls, so it is put back to the origin for later tests.
    to7_HandleMouseMotion(0, 0);
}

}  // namespace
}  // namespace machine_test
