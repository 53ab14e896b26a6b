// SPDX-License-Identifier: GPL-2.0-or-later

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/line_entry.hpp"
#include "console/tests/console_fixture.hpp"

namespace noughts {
namespace {

// Scripts keys into a headless platform, lets the console read a line, a field or a single key,
// and compares the returned text with the screen cells, the cursor, the alerts and the clock. Keys
// go in before the reading call, because that call blocks until the entry ends; a script that runs
// out while it waits throws HeadlessScriptEnded. The break tests follow Ctrl+C from an open entry
// to the end of the program, and a random test holds the console against a LineEntry fed the same
// keys.
const std::string prompt45(45, 'p');
const std::string prompt30(30, 'q');

using LineInput = ConsoleTest;

// The prompt fills columns 1 to 45, so the entry starts in column 46 and column 49 is the first
// cell behind it. Leading blanks belong to the answer here, unlike in ReadField, which drops them.
TEST_F(LineInput, ReadLineTakesTheAnswerAfterThePromptBlanksIncluded) {
    console.MoveCursor(19, 1);
    platform.Type("  2\r");
    EXPECT_EQ(console.ReadLine(prompt45), "  2");
    EXPECT_EQ(RowText(Shown(), 19, 1, 49), prompt45 + "  2 ");
    EXPECT_EQ(Shown().CursorRow(), 20);
    EXPECT_EQ(Shown().CursorColumn(), 1);
    EXPECT_FALSE(Shown().CursorVisible());
}

// Escape empties the entry but does not end it: Enter is still needed, and the result is an empty
// text, not the nullopt that stands for a break. The three cells of "abc" must be blank again.
TEST_F(LineInput, EscapeThenEnterGivesTheEmptyText) {
    console.MoveCursor(19, 1);
    platform.Type("abc\x1b\r");
    EXPECT_EQ(console.ReadLine(prompt45), "");
    EXPECT_EQ(RowText(Shown(), 19, 46, 3), "   ");
}

// Without an Enter the script runs dry inside ReadLine, and the exception leaves the screen as it
// was during the wait. Two characters from column 46 on put the cursor in column 48.
TEST_F(LineInput, CursorIsShownAtTheEntryPositionDuringTheEntry) {
    console.MoveCursor(19, 1);
    platform.Type("ab");
    EXPECT_THROW(static_cast<void>(console.ReadLine(prompt45)), HeadlessScriptEnded);
    EXPECT_TRUE(Shown().CursorVisible());
    EXPECT_EQ(Shown().CursorRow(), 19);
    EXPECT_EQ(Shown().CursorColumn(), 48);
    EXPECT_EQ(RowText(Shown(), 19, 46, 2), "ab");
}

// Old text on the row is neither cleared nor taken into the answer: "> ne" covers the four cells
// of "old ", and "text here" stays visible behind it.
TEST_F(LineInput, EntryStartsOverOldTextAndLeavesTheRestVisible) {
    console.MoveCursor(5, 1);
    console.WriteText("old text here", false);
    console.MoveCursor(5, 1);
    platform.Type("ne\r");
    EXPECT_EQ(console.ReadLine("> "), "ne");
    EXPECT_EQ(RowText(Shown(), 5, 1, 13), "> netext here");
}

// The two deletions at the start shift "cd" left to columns 2 and 3, so columns 4 and 5, which
// held it before, have to be blanked.
TEST_F(LineInput, CellsNoLongerCoveredAreBlanked) {
    console.MoveCursor(5, 1);
    platform.Type("abcd");
    platform.Press(Key::Extended(scancode::home));
    platform.Press(Key::Extended(scancode::del));
    platform.Press(Key::Extended(scancode::del));
    platform.Type("\r");
    EXPECT_EQ(console.ReadLine(">"), "cd");
    EXPECT_EQ(RowText(Shown(), 5, 1, 6), ">cd   ");
    // Enter at the start of the entry: the next row.
    EXPECT_EQ(Shown().CursorRow(), 6);
}

TEST_F(LineInput, KeyWithoutFunctionBeepsAndChangesNothing) {
    platform.Type("a");
    platform.Press(Key::Extended(scancode::f1));
    platform.Type("\r");
    EXPECT_EQ(console.ReadLine(""), "a");
    EXPECT_EQ(platform.Alerts().size(), 1u);
}

// An entry holds at most 255 characters; the next one is dropped with one alert. From the top left
// corner, 255 is three rows of 80 and 15 cells on row 4, so the 16th cell there stays blank.
TEST_F(LineInput, The256thCharacterBeeps) {
    platform.Type(std::string(256, 'a') + "\r");
    EXPECT_EQ(console.ReadLine(""), std::string(255, 'a'));
    EXPECT_EQ(platform.Alerts().size(), 1u);
    EXPECT_EQ(RowText(Shown(), 4, 1, 16), std::string(15, 'a') + " ");
    EXPECT_EQ(Shown().CursorRow(), 5);
}

// The entry starts in column 71 of row 24, which leaves room for 10 of the 20 characters; the
// other 10 force a scroll. The start cell must move up with the text, or the backspaces would
// blank the wrong row. Enter then goes from row 23 to row 24 without a second scroll.
TEST_F(LineInput, EntryOverflowingRow24ScrollsAndFollowsItsStart) {
    console.MoveCursor(1, 1);
    console.WriteText("top", false);
    console.MoveCursor(24, 70);
    platform.Type(std::string(20, 'e'));
    for (int i = 0; i < 15; ++i) {
        platform.Type("\b");
    }
    platform.Type("\r");
    EXPECT_EQ(console.ReadLine("P"), "eeeee");
    // One scroll: the prompt moved from row 24 to row 23.
    EXPECT_EQ(RowText(Shown(), 23, 70, 11), "Peeeee     ");
    EXPECT_EQ(RowText(Shown(), 24, 1, 10), std::string(10, ' '));
    EXPECT_NE(RowText(Shown(), 1, 1, 3), "top");
    EXPECT_EQ(Shown().CursorRow(), 24);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

// 75 prompt characters and 5 typed ones end exactly in column 80. The wrap must stay pending until
// something follows: wrapping at once and then obeying Enter would scroll twice and leave the text
// on row 22.
TEST_F(LineInput, EnterAtPendingWrapOnRow24ScrollsOnce) {
    console.MoveCursor(24, 1);
    platform.Type("abcde\r");
    EXPECT_EQ(console.ReadLine(std::string(75, 'p')), "abcde");
    EXPECT_EQ(RowText(Shown(), 23, 76, 5), "abcde");
    EXPECT_EQ(Shown().CursorRow(), 24);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

// The 'z' lands on row 4 and is blanked there by the backspace. Enter then ends on row 4, not row
// 5, as if the cursor still stood at the end of the full row 3.
TEST_F(LineInput, PromptEndingInColumn80StartsTheEntryOnTheNextRow) {
    console.MoveCursor(3, 1);
    platform.Type("z\b\r");
    EXPECT_EQ(console.ReadLine(std::string(80, 'p')), "");
    EXPECT_EQ(RowText(Shown(), 4, 1, 1), " ");
    EXPECT_EQ(Shown().CursorRow(), 4);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

// ReadField adds "? " to the prompt, so the entry starts in column 33. Blanks around the field and
// the quotes enclosing it are left out of the result, yet stay on the screen as typed.
TEST_F(LineInput, ReadFieldShowsQuestionMarkAndTakesTheField) {
    console.MoveCursor(18, 1);
    platform.Type(" 1 \r");
    EXPECT_EQ(console.ReadField(prompt30), "1");
    EXPECT_EQ(RowText(Shown(), 18, 29, 7), "qq?  1 ");
    console.MoveCursor(18, 1);
    platform.Type("\"1\"\r");
    EXPECT_EQ(console.ReadField(prompt30), "1");
    EXPECT_EQ(RowText(Shown(), 18, 33, 3), "\"1\"");
}

// A comma after the field makes the whole answer invalid. ReadField reports that itself and asks
// again, so the caller sees only the second answer; the message leaves row 19 empty and the
// repeated prompt comes on row 21.
TEST_F(LineInput, ReadFieldRefusesTextAfterTheField) {
    console.MoveCursor(18, 1);
    platform.Type("1,2\r2\r");
    EXPECT_EQ(console.ReadField(prompt30), "2");
    EXPECT_EQ(RowText(Shown(), 18, 1, 35), prompt30 + "? 1,2");
    EXPECT_EQ(TrimmedRowText(Shown(), 19), "");
    EXPECT_EQ(TrimmedRowText(Shown(), 20), "Redo from start");
    EXPECT_EQ(TrimmedRowText(Shown(), 21), prompt30 + "? 2");
    EXPECT_EQ(Shown().CursorRow(), 22);
}

using KeyInput = ConsoleTest;

TEST_F(KeyInput, PollKeyGivesZeroOneOrTwoCharacters) {
    EXPECT_EQ(console.PollKey(), "");
    platform.Press(Key::Extended(scancode::up));
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // 'a' is one.
    platform.Type(
        "\x1b"
        "a");
    // An extended key comes as a zero character and its scan code. The explicit length is needed,
    // since a plain literal would end at the zero.
    EXPECT_EQ(console.PollKey(), std::string("\0\x48", 2));
    EXPECT_EQ(console.PollKey(), "\x1b");
    EXPECT_EQ(console.PollKey(), "a");
    EXPECT_EQ(console.PollKey(), "");
    EXPECT_EQ(platform.Now(), PitDuration{0});
}

TEST_F(KeyInput, PollKeyEchoesNothing) {
    const int presents = platform.PresentCount();
    platform.Type("7");
    EXPECT_EQ(console.PollKey(), "7");
    EXPECT_EQ(platform.PresentCount(), presents);
    EXPECT_EQ(console.ScreenCharAt(1, 1), 32);
}

// The clock stands at exactly ten ticks afterwards, so the wait ends with the key's arrival. With
// no key left to come, a second wait can only end the script.
TEST_F(KeyInput, WaitKeySleepsUntilTheKeyArrives) {
    platform.PressAt(clockTick * 10, Key::Character('k'));
    EXPECT_EQ(console.WaitKey(), "k");
    EXPECT_EQ(platform.Now(), clockTick * 10);
    EXPECT_THROW(static_cast<void>(console.WaitKey()), HeadlessScriptEnded);
}

TEST_F(KeyInput, KeysTypedBeforeTheEntryAreTakenInOrder) {
    platform.Type("12\r3");
    EXPECT_EQ(console.ReadLine(""), "12");
    EXPECT_EQ(console.PollKey(), "3");
}

// All the typed keys reach the queue before PollKey takes the first one out: had a place come free
// earlier, 'x' would have fitted and only two alerts would have sounded.
TEST_F(KeyInput, KeysBeyondTheQueueAreRefusedWithTheAlert) {
    const std::string typed(KeyQueue::capacity, 'k');
    platform.Type(typed + "xyz");
    EXPECT_EQ(console.PollKey(), "k");
    EXPECT_EQ(platform.Alerts().size(), 3U);
    // Starts at 1 because one key has already been taken above.
    for (std::size_t taken = 1; taken < KeyQueue::capacity; ++taken) {
        ASSERT_EQ(console.PollKey(), "k");
    }
    EXPECT_EQ(console.PollKey(), "");
    // Room again: the next key is taken without a sound.
    platform.Type("z");
    EXPECT_EQ(console.PollKey(), "z");
    EXPECT_EQ(platform.Alerts().size(), 3U);
}

// A break ends the whole program and not just the entry: the reading call returns nullopt, and the
// console then holds the end with status 0.
class BreakSequence : public ConsoleTest {
protected:
    void ReadUntilExit() {
        EXPECT_EQ(console.ReadLine("say:"), std::nullopt) << "the entry returned";
        EXPECT_EQ(console.End(), ProgramEnd::WithStatus(0));
    }
};

// Home puts the cursor on the 'a' before the break, which shows that "*Break*" goes behind the
// whole entry instead of over it. The break also silences the tone that is still sounding.
TEST_F(BreakSequence, CtrlCShowsTheMessagesWaitsForAKeyAndEnds) {
    console.MoveCursor(10, 1);
    platform.Type("abc");
    platform.Press(Key::Extended(scancode::home));
    platform.Type("\x03zz");  // the keys after Ctrl+C are discarded
    platform.PressAt(clockTick * 20, Key::Character('q'));
    console.PlayTone(523, 0.1f);
    ReadUntilExit();
    EXPECT_EQ(TrimmedRowText(Shown(), 10), "say:abc*Break*");
    EXPECT_EQ(TrimmedRowText(Shown(), 11), "Hit any key to return to system");
    EXPECT_EQ(platform.ToneStops().size(), 1u);
    EXPECT_EQ(platform.Now(), clockTick * 20);
    EXPECT_EQ(platform.KeysLeft(), 0u);
}

// A key two ticks after the break falls into the pause and does not count, while the other tests
// end the program with a key at tick 20. Nothing more is typed here, so the wait runs out of
// script.
TEST_F(BreakSequence, KeysTypedDuringThePauseAreDiscarded) {
    platform.Type("\x03");
    platform.PressAt(clockTick * 2, Key::Character('x'));
    EXPECT_THROW(static_cast<void>(console.ReadLine("say:")), HeadlessScriptEnded);
    EXPECT_EQ(TrimmedRowText(Shown(), 2), "Hit any key to return to system");
}

TEST_F(BreakSequence, CtrlBreakDoesTheSame) {
    platform.Press(Key::Extended(0));
    platform.PressAt(clockTick * 20, Key::Extended(scancode::f1));
    ReadUntilExit();
    EXPECT_EQ(TrimmedRowText(Shown(), 1), "say:*Break*");
}

// The target covers all 25 rows and 80 columns and would turn the click into a 'q'. If it still
// worked after the break, that key would end the program and ReadLine would return instead of
// throwing.
TEST_F(BreakSequence, TheBreaksKeyIsAKeyNotAClickOnThePromptsTargets) {
    console.SetPointerTargets(
        {PointerTarget{CellRect{1, 1, 25, 80}, CellRect{1, 1, 1, 1}, {Key::Character('q')}}});
    platform.Type("\x03");
    platform.PointAt(clockTick * 20, PointerEvent{PointerEvent::Action::press, 5, 5});
    platform.PointAt(clockTick * 20, PointerEvent{PointerEvent::Action::release, 5, 5});
    EXPECT_THROW(static_cast<void>(console.ReadLine("say:")), HeadlessScriptEnded);
    EXPECT_FALSE(console.Ended());
    EXPECT_EQ(TrimmedRowText(Shown(), 2), "Hit any key to return to system");
}

// ReadField hands the break on to its caller and does not take the broken-off "1" for an answer or
// ask again.
TEST_F(BreakSequence, BreakInReadField) {
    console.MoveCursor(18, 1);
    platform.Type("1\x03");
    platform.PressAt(clockTick * 20, Key::Character('q'));
    EXPECT_EQ(console.ReadField("n"), std::nullopt) << "the entry returned";
    EXPECT_EQ(console.End(), ProgramEnd::WithStatus(0));
    EXPECT_EQ(TrimmedRowText(Shown(), 18), "n? 1*Break*");
}

}  // namespace
}  // namespace noughts

namespace noughts {
namespace {

// Random editing near the bottom of the screen, so that entries wrap and scroll: whatever the
// keys, the cells from the start cell on show the entry, and the cells that it covered once and
// no longer does are blank.
TEST(LineInputRandom, ScreenAlwaysShowsTheEntry) {
    const std::vector<Key> keys = {Key::Character('a'),
                                   Key::Character('b'),
                                   Key::Character('c'),
                                   Key::Character(keycode::backspace),
                                   Key::Character(keycode::escape),
                                   Key::Extended(scancode::left),
                                   Key::Extended(scancode::right),
                                   Key::Extended(scancode::home),
                                   Key::Extended(scancode::end),
                                   Key::Extended(scancode::del),
                                   Key::Extended(scancode::insert)};
    // A fixed seed repeats the same 200 runs each time, so the run number in a failure message is
    // enough to find the case again.
    std::mt19937 random(12345);
    for (int run = 0; run < 200; ++run) {
        HeadlessPlatform platform;
        Console console{platform};
        console.SetUpScreen();
        const int row = std::uniform_int_distribution<int>(18, 24)(random);
        const int column = std::uniform_int_distribution<int>(1, 80)(random);
        console.MoveCursor(row, column);
        // Fed with the same keys as the console, this gives the expected text without any screen.
        LineEntry model;
        std::size_t longest = 0;
        const int count = std::uniform_int_distribution<int>(0, 600)(random);
        for (int i = 0; i < count; ++i) {
            // Mostly characters, so that some entries reach the limit.
            const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, 99)(random);
            // Each of the 11 listed keys has a chance of 1 in 100; the other 89 picks type 'z'.
            const Key key = pick < keys.size() ? keys[pick] : Key::Character('z');
            platform.Press(key);
            model.Feed(key);
            // The greatest length at any moment tells how many cells the entry may have covered,
            // which is more than its final length after deletions.
            longest = std::max(longest, model.Contents().size());
        }
        platform.Type("\r");
        // The fallback text contains characters that no run types, so an unexpected end of the
        // program fails the comparison.
        const Text entry = console.ReadLine("").value_or("(the program ended)");
        ASSERT_EQ(entry, model.Contents());
        const ScreenModel& shown = platform.Screen();
        // Cells are counted from 0 at the top left, and each scroll moves the start up by 80. From
        // row 24, column 80, the start is cell 1919; after four scrolls it is 1599, which is row
        // 20, column 80.
        const int start = (row - 1) * ScreenModel::columns + (column - 1) -
                          static_cast<int>(shown.ScrollCount()) * ScreenModel::columns;
        for (std::size_t i = 0; i < longest; ++i) {
            const int cell = start + static_cast<int>(i);
            const char expected = i < entry.size() ? entry[i] : ' ';
            ASSERT_EQ(
                shown.At(cell / ScreenModel::columns + 1, cell % ScreenModel::columns + 1).code,
                static_cast<std::uint8_t>(expected))
                << "run " << run << ", character " << i;
        }
    }
}

}  // namespace
}  // namespace noughts
