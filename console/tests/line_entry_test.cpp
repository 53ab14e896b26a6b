// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/line_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace noughts {
namespace {

using Outcome = LineEntry::Outcome;

// The cast keeps codes above 127 positive where char is signed: \xAF becomes 175.
std::vector<Key> Typed(const std::string& text) {
    std::vector<Key> keys;
    for (const char c : text) {
        keys.push_back(Key::Character(static_cast<std::uint8_t>(c)));
    }
    return keys;
}

// Takes the left side by value and extends that copy, so the table below can chain typed text and
// single scan codes in one expression.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Key> Scan(std::uint8_t scan) {
    return {Key::Extended(scan)};
}

// One editing script and the state it must end in. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct EditCase {
    const char* name = "";
    std::vector<Key> keys;
    std::string contents;
    // Counted from 0; equal to the length when it stands behind the last character.
    std::size_t position = 0;
};

class LineEditing : public testing::TestWithParam<EditCase> {};

// The outcomes of Feed are left aside here: a refused key only has to leave contents and position
// as they were.
TEST_P(LineEditing, ContentsAndPosition) {
    LineEntry entry;
    for (const Key key : GetParam().keys) {
        entry.Feed(key);
    }
    EXPECT_EQ(entry.Contents(), GetParam().contents);
    EXPECT_EQ(entry.Position(), GetParam().position);
}

// In OverwritePastEndAppends, Left puts the position on the "b" at 1; "X" replaces it, and "Y" and
// "Z" find no character to replace and are added, which gives "aXYZ" and position 4. Del keeps the
// position, while Backspace moves it back by one. Insert mode starts switched off, and a second
// Ins switches it off again.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    testing::Values(
        EditCase{"CharactersAppend", Typed("  2"), "  2", 3},
        EditCase{"BackspaceDeletesBeforePosition", Typed("abc\b"), "ab", 2},
        EditCase{"BackspaceAtStartDoesNothing", Typed("\b\ba"), "a", 1},
        EditCase{"EscapeClearsAll", Typed("abc\x1b"), "", 0},
        EditCase{"EscapeThenTyping", Typed("abc\x1bxy"), "xy", 2},
        EditCase{"HomeThenOverwrite", Typed("abc") + Scan(scancode::home) + Typed("X"), "Xbc", 1},
        EditCase{"OverwritePastEndAppends", Typed("ab") + Scan(scancode::left) + Typed("XYZ"),
                 "aXYZ", 4},
        EditCase{"InsertModePushesRight",
                 Typed("abc") + Scan(scancode::home) + Scan(scancode::insert) + Typed("X"), "Xabc",
                 1},
        EditCase{"InsToggledTwiceOverwrites",
                 Typed("abc") + Scan(scancode::home) + Scan(scancode::insert) +
                     Scan(scancode::insert) + Typed("X"),
                 "Xbc", 1},
        EditCase{"DelAtPosition",
                 Typed("abc") + Scan(scancode::home) + Scan(scancode::right) + Scan(scancode::del),
                 "ac", 1},
        EditCase{"DelOnTheLastCharacter", Typed("abc") + Scan(scancode::left) + Scan(scancode::del),
                 "ab", 2},
        EditCase{"DelAtEndDoesNothing", Typed("abc") + Scan(scancode::del), "abc", 3},
        EditCase{"BackspaceInTheMiddle", Typed("abc") + Scan(scancode::left) + Typed("\b"), "ac",
                 1},
        EditCase{"LeftAndRightStopAtTheEnds",
                 Scan(scancode::left) + Typed("ab") + Scan(scancode::right) + Scan(scancode::home) +
                     Scan(scancode::left),
                 "ab", 0},
        EditCase{"EndGoesBehindTheLast",
                 Typed("abc") + Scan(scancode::home) + Scan(scancode::end) + Typed("d"), "abcd", 4},
        EditCase{"KeysWithoutFunctionChangeNothing",
                 Typed("ab") + Scan(scancode::f1) + Scan(scancode::up) + Typed("\t\x01"), "ab", 2},
        EditCase{"HighCodesAreCharacters", Typed("\xAF\xFE"), "\xAF\xFE", 2}),
    [](const testing::TestParamInfo<EditCase>& param) { return param.param.name; });

// A key that has a function but no effect, like Right at the end, is unchanged and not refused;
// only keys without a function or without room are refused, which the console answers with a beep.
// Finishing does not lock the entry: it still takes the two break keys afterwards.
TEST(LineEntry, OutcomesTellTheConsoleWhatToDo) {
    LineEntry entry;
    EXPECT_EQ(entry.Feed(Key::Character('a')), Outcome::changed);
    EXPECT_EQ(entry.Feed(Key::Extended(scancode::f1)), Outcome::refused);
    EXPECT_EQ(entry.Feed(Key::Character(keycode::tab)), Outcome::refused);
    EXPECT_EQ(entry.Feed(Key::Extended(scancode::right)), Outcome::unchanged);
    EXPECT_EQ(entry.Feed(Key::Character(keycode::enter)), Outcome::finished);
    EXPECT_EQ(entry.Feed(Key::Character(keycode::ctrlC)), Outcome::broken);
    EXPECT_EQ(entry.Feed(Key::Extended(0)), Outcome::broken);  // Ctrl+Break
}

// The limit is on the length, not on the number of keys typed.
TEST(LineEntry, The256thCharacterIsRefused) {
    LineEntry entry;
    for (std::size_t i = 0; i < LineEntry::maxLength; ++i) {
        ASSERT_EQ(entry.Feed(Key::Character('a')), Outcome::changed);
    }
    EXPECT_EQ(entry.Feed(Key::Character('b')), Outcome::refused);
    EXPECT_EQ(entry.Contents(), std::string(255, 'a'));
    // Back at the start, "c" replaces the first "a" and the length stays 255. In insert mode "d"
    // would make it 256, so it is refused and "c" is still the first character.
    entry.Feed(Key::Extended(scancode::home));
    EXPECT_EQ(entry.Feed(Key::Character('c')), Outcome::changed);  // overwriting does not grow
    entry.Feed(Key::Extended(scancode::insert));
    EXPECT_EQ(entry.Feed(Key::Character('d')), Outcome::refused);  // inserting would
    EXPECT_EQ(entry.Contents().size(), 255u);
    EXPECT_EQ(entry.Contents().front(), 'c');
}

}  // namespace
}  // namespace noughts
