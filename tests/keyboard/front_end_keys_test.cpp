// SPDX-License-Identifier: GPL-2.0-or-later

// One table of the PC's keys and chords, and what each front end makes of its own input for
// them: the bytes a terminal sends, SDL's key event or text in the window, the DOM's keydown
// event on the page. All three go through the one PC keyboard layer, so they agree; where they
// must differ (a key only a terminal can send, one that the host keeps), the row says so.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/browser/key_event_map.hpp"
#include "console/key.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/text/typed_text.hpp"
#include "console/window/key_map.hpp"

namespace noughts {
namespace {

using namespace std::chrono_literals;

// What a front end gives for its input.
struct Host {
    // The variant's own == needs each alternative to be comparable. With no members to differ, two
    // Host values are equal, so a match here means just that both sides left the input to the
    // host.
    friend bool operator==(Host, Host) = default;
};
struct Refused {
    // Kept as a type apart from Host, so that a character the PC has no key for can't pass for a
    // chord that the host took.
    friend bool operator==(Refused, Refused) = default;
};
using Given = std::variant<Key, Host, Refused>;  // a PC key, left to the host, or refused

// Writes a Given in words for a failure message. The last branch can take Refused for granted,
// since Key and Host have been ruled out by then; a fourth alternative in Given would need a
// branch of its own here.
std::ostream& operator<<(std::ostream& out, const Given& given) {
    if (const Key* key = std::get_if<Key>(&given)) {
        // int{} makes both parts print as numbers: a byte-sized value would go out as a raw
        // character, and Char(13) would put a carriage return in the message.
        return out << "key " << int{key->code} << "/" << int{key->scan};
    }
    return out << (std::holds_alternative<Host>(given) ? "left to the host" : "refused");
}

// Takes an int so that the table can give a letter, as in Char('x'), or a number, as in Char(13).
// The cast keeps the low 8 bits, so the argument must lie in 0 to 255. Beyond ASCII the number is
// the code page 437 one: Char(0x82) is the e with an acute accent, whatever its UTF-8 bytes are.
constexpr Given Char(int code) {
    return Key::Character(static_cast<std::uint8_t>(code));
}
// The number is the PC's extended code for the chord, which need not be the scan code of the key
// itself: Alt+1 is Scan(120), and F11 is Scan(133). It has the same 8-bit range as Char.
constexpr Given Scan(int scan) {
    return Key::Extended(static_cast<std::uint8_t>(scan));
}
// Typed as Given, so that it can stand in an expected list beside Char and Scan. A list of {host}
// differs from an empty list: the first says that the host acts on the chord, the second that the
// chord gives nothing at all.
constexpr Given host = Host{};
constexpr Given refused = Refused{};

// A window's input: a key press, or text typed.
struct SdlPress {
    // SDL's keycode, which follows the keyboard layout, and not its scancode, which names a
    // position.
    SDL_Keycode key;
    // A set of SDL's KMOD bits, as in ctrl | alt; the page's modifiers are a separate set and must
    // not be mixed with these.
    std::uint16_t modifiers;
};
struct SdlText {
    // Printable characters without Ctrl or Alt take this way in the table, since the layout and
    // dead keys have been applied by the time SDL reports text.
    const char* utf8;
};
using WindowInput = std::variant<SdlPress, SdlText>;

struct DomKeyDown {
    // The character or key name after the layout is applied, while code names the physical key.
    // The two can disagree: the accented e comes with "Digit2", as on a French keyboard, and must
    // still give Char(0x82).
    const char* key;
    const char* code;
    unsigned modifiers;
};

// What a front end cannot send for a chord, with the reason.
struct CannotSend {
    // For the reader of the table; CheckColumn passes over the cell because of its type, whatever
    // the reason says.
    const char* why;
};

// The order of the alternatives matters: CheckColumn picks the pair by its index, 1. The pair
// holds the input and all the keys it must give, in order; the vector may be empty.
template <typename Input>
using Column = std::variant<CannotSend, std::pair<Input, std::vector<Given>>>;

// Rows are filled by position, so the order of these members must stay that of the cells in the
// table: terminal, window, page.
struct Row {
    const char* chord;
    Column<std::string_view> terminal;
    Column<WindowInput> window;
    Column<DomKeyDown> page;
};

// Runs the bytes of one row through a decoder of its own, so that a half-read sequence can't leak
// into the next row. The length comes from the view and not from a terminating NUL, which lets
// Ctrl+2 send its single zero byte.
std::vector<Given> FromTerminal(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<DecodedKey> decoded;
    // A made-up time: the decoder is told the time and the test never sleeps, so the result
    // doesn't depend on how busy the machine is.
    const KeyDecoder::TimePoint start{};
    // All the bytes arrive at one instant, as a terminal sends a chord. That is what makes "\x1bq"
    // Alt+Q, Scan(16), and not Esc followed by q.
    decoder.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, start,
                 decoded);
    // A lone Esc is the Esc key once nothing has followed it for a while.
    decoder.Tick(start + 1s, decoded);
    std::vector<Given> given;
    for (const DecodedKey& key : decoded) {
        // The kind is looked at first, and the key is taken just when the decoder did not reject
        // the input: "\xff" becomes one refused.
        given.push_back(key.kind == DecodedKey::Kind::reject ? refused : Given{key.key});
    }
    return given;
}

// A press goes through ActionForKey and gives one result or none; text goes through TypedText and
// gives one result for each item that it returns.
std::vector<Given> FromWindow(const WindowInput& input) {
    if (const auto* press = std::get_if<SdlPress>(&input)) {
        const KeyAction action = ActionForKey(press->key, press->modifiers);
        // Each case returns, so a press does not run on to std::get<SdlText> below, which would
        // throw for it. A new kind of action needs a return here too.
        switch (action.kind) {
            case KeyAction::Kind::key:
                return {action.key};
            case KeyAction::Kind::toggleFullScreen:
                return {host};
            // An empty list, not host: Alt+Esc is swallowed, while Alt+Enter is acted on by the
            // window.
            case KeyAction::Kind::none:
                return {};
        }
    }
    std::vector<Given> given;
    for (const std::optional<Key>& key : TypedText(std::get<SdlText>(input).utf8)) {
        // An empty optional is a character without a PC key; it is kept as refused, so the euro
        // sign gives a list of one and not an empty one.
        given.push_back(key ? Given{*key} : refused);
    }
    return given;
}

// Gives a list of exactly one result, so the page has no way to say "nothing": Alt+Esc, an empty
// list in the other two columns, is host here.
std::vector<Given> FromPage(const DomKeyDown& event) {
    const KeyEventMeaning meaning = MapKeyEvent(event.key, event.code, event.modifiers);
    switch (meaning.kind) {
        case KeyEventMeaning::Kind::key:
            return {meaning.key};
        case KeyEventMeaning::Kind::reject:
            return {refused};
        case KeyEventMeaning::Kind::browser:
            break;
    }
    return {host};
}

// Input must be named for the terminal and window cells: from "x" alone it would be deduced as
// const char*, and from an SdlPress as that type, and neither is the column's. A DomKeyDown is
// deduced rightly.
template <typename Input>
Column<Input> Gives(Input input, std::vector<Given> given) {
    return std::pair{input, std::move(given)};
}

// These hide the names of the same spelling that the using directive below brings in. A bare ctrl,
// alt or shift is therefore SDL's bit, for the window cells, and the page cells must write
// key_modifier:: in full.
constexpr auto ctrl = KMOD_LCTRL;
constexpr auto alt = KMOD_LALT;
constexpr auto shift = KMOD_LSHIFT;
// Num Lock, which SDL reports among the modifiers though nobody holds it down. Many window rows
// set it to show that a lock leaves the key as it was: Enter with it is still Char(13).
constexpr auto num = KMOD_NUM;
using namespace key_modifier;
constexpr CannotSend noBreakKey{"a terminal has no Break key that reaches the program"};
constexpr CannotSend validText{"a page's key names are always valid text"};

// clang-format off
const Row rows[] = {
    // chord: the terminal's bytes, the window's event, the page's event, with what each gives
    {"a letter",
     Gives<std::string_view>("x", {Char('x')}),
     Gives<WindowInput>(SdlText{"x"}, {Char('x')}),
     Gives(DomKeyDown{"x", "KeyX", 0}, {Char('x')})},
    {"a character of code page 437",
     Gives<std::string_view>("\xc3\xa9", {Char(0x82)}),
     Gives<WindowInput>(SdlText{"\xc3\xa9"}, {Char(0x82)}),
     Gives(DomKeyDown{"\xc3\xa9", "Digit2", 0}, {Char(0x82)})},
    {"a character code page 437 lacks",
     Gives<std::string_view>("\xe2\x82\xac", {refused}),
     Gives<WindowInput>(SdlText{"\xe2\x82\xac"}, {refused}),
     Gives(DomKeyDown{"\xe2\x82\xac", "KeyE", altGraph}, {refused})},
    {"malformed UTF-8",
     Gives<std::string_view>("\xff", {refused}),
     Gives<WindowInput>(SdlText{"\xff"}, {refused}),
     validText},
    {"Enter",
     Gives<std::string_view>("\r", {Char(13)}),
     Gives<WindowInput>(SdlPress{SDLK_RETURN, num}, {Char(13)}),
     Gives(DomKeyDown{"Enter", "Enter", 0}, {Char(13)})},
    {"Backspace",
     Gives<std::string_view>("\x7f", {Char(8)}),
     Gives<WindowInput>(SdlPress{SDLK_BACKSPACE, num}, {Char(8)}),
     Gives(DomKeyDown{"Backspace", "Backspace", 0}, {Char(8)})},
    {"Tab",
     Gives<std::string_view>("\t", {Char(9)}),
     Gives<WindowInput>(SdlPress{SDLK_TAB, num}, {Char(9)}),
     Gives(DomKeyDown{"Tab", "Tab", 0}, {Char(9)})},
    {"Shift+Tab",
     Gives<std::string_view>("\x1b[Z", {Scan(15)}),
     Gives<WindowInput>(SdlPress{SDLK_TAB, shift}, {Scan(15)}),
     Gives(DomKeyDown{"Tab", "Tab", key_modifier::shift}, {Scan(15)})},
    {"Esc",
     Gives<std::string_view>("\x1b", {Char(27)}),
     Gives<WindowInput>(SdlPress{SDLK_ESCAPE, num}, {Char(27)}),
     Gives(DomKeyDown{"Escape", "Escape", 0}, {Char(27)})},
    {"Up",
     Gives<std::string_view>("\x1b[A", {Scan(72)}),
     Gives<WindowInput>(SdlPress{SDLK_UP, num}, {Scan(72)}),
     Gives(DomKeyDown{"ArrowUp", "ArrowUp", 0}, {Scan(72)})},
    {"Ctrl+Right: the modifier makes no difference; the browser keeps it",
     Gives<std::string_view>("\x1b[1;5C", {Scan(77)}),
     Gives<WindowInput>(SdlPress{SDLK_RIGHT, ctrl}, {Scan(77)}),
     Gives(DomKeyDown{"ArrowRight", "ArrowRight", key_modifier::ctrl}, {host})},
    {"Delete",
     Gives<std::string_view>("\x1b[3~", {Scan(83)}),
     Gives<WindowInput>(SdlPress{SDLK_DELETE, num}, {Scan(83)}),
     Gives(DomKeyDown{"Delete", "Delete", 0}, {Scan(83)})},
    {"F1",
     Gives<std::string_view>("\x1bOP", {Scan(59)}),
     Gives<WindowInput>(SdlPress{SDLK_F1, num}, {Scan(59)}),
     Gives(DomKeyDown{"F1", "F1", 0}, {Scan(59)})},
    {"F5: the browser reloads",
     Gives<std::string_view>("\x1b[15~", {Scan(63)}),
     Gives<WindowInput>(SdlPress{SDLK_F5, num}, {Scan(63)}),
     Gives(DomKeyDown{"F5", "F5", 0}, {host})},
    {"F6: the browser's address bar",
     Gives<std::string_view>("\x1b[17~", {Scan(64)}),
     Gives<WindowInput>(SdlPress{SDLK_F6, num}, {Scan(64)}),
     Gives(DomKeyDown{"F6", "F6", 0}, {host})},
    {"F11: full screen in the window and the browser",
     Gives<std::string_view>("\x1b[23~", {Scan(133)}),
     Gives<WindowInput>(SdlPress{SDLK_F11, num}, {host}),
     Gives(DomKeyDown{"F11", "F11", 0}, {host})},
    {"F12: the browser's developer tools",
     Gives<std::string_view>("\x1b[24~", {Scan(134)}),
     Gives<WindowInput>(SdlPress{SDLK_F12, num}, {Scan(134)}),
     Gives(DomKeyDown{"F12", "F12", 0}, {host})},
    {"Ctrl+C, the break key",
     Gives<std::string_view>("\x03", {Char(3)}),
     Gives<WindowInput>(SdlPress{SDLK_c, ctrl}, {Char(3)}),
     Gives(DomKeyDown{"c", "KeyC", key_modifier::ctrl}, {Char(3)})},
    {"Ctrl+Z",
     Gives<std::string_view>("\x1a", {Char(26)}),
     Gives<WindowInput>(SdlPress{SDLK_z, ctrl}, {Char(26)}),
     Gives(DomKeyDown{"z", "KeyZ", key_modifier::ctrl}, {Char(26)})},
    {"Ctrl+2, the NUL key: the browser's second tab",
     Gives<std::string_view>(std::string_view("\0", 1), {Scan(3)}),
     Gives<WindowInput>(SdlPress{SDLK_2, ctrl}, {Scan(3)}),
     Gives(DomKeyDown{"2", "Digit2", key_modifier::ctrl}, {host})},
    {"Ctrl+L: the browser's address bar",
     Gives<std::string_view>("\x0c", {Char(12)}),
     Gives<WindowInput>(SdlPress{SDLK_l, ctrl}, {Char(12)}),
     Gives(DomKeyDown{"l", "KeyL", key_modifier::ctrl}, {host})},
    {"Ctrl+R: the browser reloads",
     Gives<std::string_view>("\x12", {Char(18)}),
     Gives<WindowInput>(SdlPress{SDLK_r, ctrl}, {Char(18)}),
     Gives(DomKeyDown{"r", "KeyR", key_modifier::ctrl}, {host})},
    {"Ctrl+Break",
     noBreakKey,
     Gives<WindowInput>(SdlPress{SDLK_PAUSE, ctrl}, {Scan(0)}),
     Gives(DomKeyDown{"Cancel", "Pause", key_modifier::ctrl}, {Scan(0)})},
    {"Alt+Q",
     Gives<std::string_view>("\x1bq", {Scan(16)}),
     Gives<WindowInput>(SdlPress{SDLK_q, alt}, {Scan(16)}),
     Gives(DomKeyDown{"q", "KeyQ", key_modifier::alt}, {Scan(16)})},
    {"Alt+M",
     Gives<std::string_view>("\x1bm", {Scan(50)}),
     Gives<WindowInput>(SdlPress{SDLK_m, alt}, {Scan(50)}),
     Gives(DomKeyDown{"m", "KeyM", key_modifier::alt}, {Scan(50)})},
    {"Alt+D: the browser's address bar",
     Gives<std::string_view>("\x1b" "d", {Scan(32)}),
     Gives<WindowInput>(SdlPress{SDLK_d, alt}, {Scan(32)}),
     Gives(DomKeyDown{"d", "KeyD", key_modifier::alt}, {host})},
    {"Alt+1",
     Gives<std::string_view>("\x1b" "1", {Scan(120)}),
     Gives<WindowInput>(SdlPress{SDLK_1, alt}, {Scan(120)}),
     Gives(DomKeyDown{"1", "Digit1", key_modifier::alt}, {Scan(120)})},
    {"Alt+=",
     Gives<std::string_view>("\x1b=", {Scan(131)}),
     Gives<WindowInput>(SdlPress{SDLK_EQUALS, alt}, {Scan(131)}),
     Gives(DomKeyDown{"=", "Equal", key_modifier::alt}, {Scan(131)})},
    {"Alt+Backspace: the browser's history",
     Gives<std::string_view>("\x1b\x7f", {Scan(14)}),
     Gives<WindowInput>(SdlPress{SDLK_BACKSPACE, alt}, {Scan(14)}),
     Gives(DomKeyDown{"Backspace", "Backspace", key_modifier::alt}, {host})},
    {"Alt+Enter: full screen; the PC gave nothing",
     Gives<std::string_view>("\x1b\r", {}),
     Gives<WindowInput>(SdlPress{SDLK_RETURN, alt}, {host}),
     Gives(DomKeyDown{"Enter", "Enter", key_modifier::alt}, {host})},
    {"Alt+Tab: the Tab key",
     Gives<std::string_view>("\x1b\t", {Char(9)}),
     Gives<WindowInput>(SdlPress{SDLK_TAB, alt}, {Char(9)}),
     Gives(DomKeyDown{"Tab", "Tab", key_modifier::alt}, {host})},
    {"Alt+Esc: the PC gave nothing",
     Gives<std::string_view>("\x1b\x1b", {}),
     Gives<WindowInput>(SdlPress{SDLK_ESCAPE, alt}, {}),
     Gives(DomKeyDown{"Escape", "Escape", key_modifier::alt}, {host})},
    // The BIOS tried Alt before Ctrl: Ctrl+Alt with a letter or digit is Alt with it.
    {"Ctrl+Alt+C: Alt+C, no break",
     Gives<std::string_view>("\x1b\x03", {Scan(46)}),
     Gives<WindowInput>(SdlPress{SDLK_c, ctrl | alt}, {Scan(46)}),
     Gives(DomKeyDown{"c", "KeyC", key_modifier::ctrl | key_modifier::alt}, {host})},
    {"Ctrl+Alt+A",
     Gives<std::string_view>("\x1b\x01", {Scan(30)}),
     Gives<WindowInput>(SdlPress{SDLK_a, ctrl | alt}, {Scan(30)}),
     Gives(DomKeyDown{"a", "KeyA", key_modifier::ctrl | key_modifier::alt}, {host})},
    {"Ctrl+Alt+L",
     Gives<std::string_view>("\x1b\x0c", {Scan(38)}),
     Gives<WindowInput>(SdlPress{SDLK_l, ctrl | alt}, {Scan(38)}),
     Gives(DomKeyDown{"l", "KeyL", key_modifier::ctrl | key_modifier::alt}, {host})},
    {"Ctrl+Alt+2: Alt+2",
     Gives<std::string_view>(std::string_view("\x1b\0", 2), {Scan(121)}),
     Gives<WindowInput>(SdlPress{SDLK_2, ctrl | alt}, {Scan(121)}),
     Gives(DomKeyDown{"2", "Digit2", key_modifier::ctrl | key_modifier::alt}, {host})},
    {"Ctrl+Alt+]: not a key of the Alt state, so nothing",
     Gives<std::string_view>("\x1b\x1d", {}),
     Gives<WindowInput>(SdlPress{SDLK_RIGHTBRACKET, ctrl | alt}, {}),
     Gives(DomKeyDown{"]", "BracketRight", key_modifier::ctrl | key_modifier::alt}, {host})},
    {"Ctrl+Alt+Up: the cursor key",
     Gives<std::string_view>("\x1b[1;7A", {Scan(72)}),
     Gives<WindowInput>(SdlPress{SDLK_UP, ctrl | alt}, {Scan(72)}),
     Gives(DomKeyDown{"ArrowUp", "ArrowUp", key_modifier::ctrl | key_modifier::alt}, {host})},
};
// clang-format on

template <typename Input, typename Map>
void CheckColumn(const char* frontEnd, const char* chord, const Column<Input>& column, Map map) {
    // A CannotSend cell has index 0, so it gives a null pointer and is passed over without a
    // failure.
    if (const auto* given = std::get_if<1>(&column)) {
        // Compares whole lists, so a missing, extra or misplaced key fails as well as a wrong one.
        // EXPECT and not ASSERT: the remaining cells are still checked, and the message names the
        // chord and the front end.
        EXPECT_EQ(map(given->first), given->second) << chord << ", in the " << frontEnd;
    }
}

TEST(FrontEndKeys, EachPcKeyAndChordIsTheSameInEveryFrontEndThatCanSendIt) {
    // One test walks the whole table, so a single run reports all the chords that disagree.
    // Ctrl+Alt+C, for one, must give Scan(46) in the terminal and the window, not the break
    // character Char(3), and be left to the host on the page.
    for (const Row& row : rows) {
        CheckColumn("terminal", row.chord, row.terminal, FromTerminal);
        CheckColumn("window", row.chord, row.window, FromWindow);
        CheckColumn("page", row.chord, row.page, FromPage);
    }
}

}  // namespace
}  // namespace noughts
