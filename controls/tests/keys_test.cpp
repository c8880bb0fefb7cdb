// The key table and the character-to-key lookup that typing relies on.
#include <gtest/gtest.h>

#include <string>

#include "controls/keys.h"

namespace {

TEST(KeyTable, RecordsAreIndexedByKeyNumber) {
    for (int i = 0; i < KBD_MAX_ENTRIES; i++) {
        EXPECT_EQ(psp_thom_key_info[i].key, i);
        EXPECT_EQ(psp_thom_key_info[i].thom_id, i);
        EXPECT_EQ(psp_thom_key_info[i].letter, (i >= 40 && i <= 65) ? 1 : 0) << i;
    }
}

TEST(KeyTable, NamesOfLandmarkKeys) {
    const std::pair<int, const char*> names[] = {
        {0, "1"},    {9, "0"},       {12, "ACCENT"},  {17, "@"},       {19, "\""},     {27, "`"},
        {35, "STOP"}, {38, "SHIFT_L"}, {40, "A"},     {65, "Z"},       {66, "SPACE"},  {67, "RETURN"},
        {71, "CAPSLOCK"}, {75, "DOWN"}, {76, "JOY_UP"}, {80, "JOY_FIRE"},
    };
    for (const auto& [key, name] : names) {
        EXPECT_STREQ(psp_thom_key_info[key].name, name) << key;
        EXPECT_EQ(thom_get_key_from_name(name), key) << name;
    }
    EXPECT_EQ(thom_get_key_from_name("space"), -1);
}

TEST(CharacterLookup, TypesACommandKeyByKey) {
    // "RUN" and a line feed: R, U, N and CNT.
    std::vector<int> keys;
    for (char c : std::string("RUN\n")) keys.push_back(thom_get_key_from_ascii(c));
    EXPECT_EQ(keys, (std::vector<int>{57, 60, 53, 36}));
    EXPECT_EQ(thom_get_key_from_ascii(' '), 66);
    EXPECT_EQ(thom_get_key_from_ascii('"'), 19);
    EXPECT_EQ(thom_get_key_from_ascii(9), 67);  // RETURN
    EXPECT_EQ(thom_get_key_from_ascii(15), 12);  // ACCENT
    EXPECT_EQ(thom_get_key_from_ascii(4), 69);   // DELETE
}

TEST(CharacterLookup, LowerCaseAndUnknownCharactersHaveNoKey) {
    for (int c : {int{'r'}, int{'z'}, int{'{'}, int{'~'}, 200, 127, -5}) EXPECT_EQ(thom_get_key_from_ascii(c), -1) << c;
}

TEST(CharacterLookup, ByteFFTypedAsASignedCharIsNotACursorKey) {
    // Texts are typed as signed bytes: ISO-8859-1 y-diaeresis arrives as -1,
    // the code that marks the cursor-key entries.
    EXPECT_EQ(thom_get_key_from_ascii(static_cast<signed char>('\xFF')), -1);
    EXPECT_EQ(thom_get_key_from_ascii(-1), -1);
}

TEST(CharacterLayout, CursorKeysAndFillerNeverMatchACharacter) {
    EXPECT_EQ(kbd_layout[72].thom_key, 73);
    EXPECT_EQ(kbd_layout[75].thom_key, 74);
    for (int i = 72; i < 76; i++) EXPECT_EQ(kbd_layout[i].char_code, -1);
    for (int i = 76; i < KBD_LAYOUT_SIZE; i++) {
        EXPECT_EQ(kbd_layout[i].thom_key, 0);
        EXPECT_EQ(kbd_layout[i].char_code, 0);
    }
    // Every one of the 72 character keys has a distinct code.
    for (int i = 0; i < 72; i++) EXPECT_EQ(thom_get_key_from_ascii(kbd_layout[i].char_code), i) << i;
}

}  // namespace
