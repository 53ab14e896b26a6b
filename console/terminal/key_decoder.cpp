// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/key_decoder.hpp"

#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "console/pc_keyboard.hpp"
#include "console/text/typed_text.hpp"

namespace noughts {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t bel = 0x07;
constexpr std::size_t maxParameterBytes = 16;
// Terminals' replies and the strings a paste may hold are far shorter; past this it is no
// control string, and what follows is read as keys again.
constexpr std::size_t maxStringBytes = 4096;

constexpr Key Char(int code) {
    return Key::Character(static_cast<std::uint8_t>(code));
}

// What a sequence stands for: a key of the PC keyboard with the modifiers the sequence itself
// names, or, for the keypad in application mode, the character it types.
struct SequenceMeaning {
    std::optional<PcKey> key{};
    Held held{};
    std::optional<Key> character{};
};

constexpr SequenceMeaning Pc(PcKey key, Held held = {}) {
    return SequenceMeaning{key, held, std::nullopt};
}
constexpr SequenceMeaning Types(int code) {
    return SequenceMeaning{std::nullopt, {}, Char(code)};
}

// Every sequence of a key, as the terminal sends it after Esc without modifiers. Modified
// forms ("[1;5A", "[3;5~") and rxvt's "^", "@" and "$" endings of the "~" forms are brought to
// these forms first: Shift, Ctrl and Alt make no difference to these keys.
struct SequenceKey {
    std::string_view sequence;
    SequenceMeaning meaning;
};

// clang-format off
constexpr SequenceKey sequenceKeys[] = {
    // The cursor block and F1..F4 as xterm sends them: CSI, or SS3 in application mode.
    {"[A",   Pc(PcKey::up)},       {"OA",   Pc(PcKey::up)},
    {"[B",   Pc(PcKey::down)},     {"OB",   Pc(PcKey::down)},
    {"[C",   Pc(PcKey::right)},    {"OC",   Pc(PcKey::right)},
    {"[D",   Pc(PcKey::left)},     {"OD",   Pc(PcKey::left)},
    {"[H",   Pc(PcKey::home)},     {"OH",   Pc(PcKey::home)},
    {"[F",   Pc(PcKey::end)},      {"OF",   Pc(PcKey::end)},
    {"[P",   Pc(PcKey::f1)},       {"OP",   Pc(PcKey::f1)},
    {"[Q",   Pc(PcKey::f2)},       {"OQ",   Pc(PcKey::f2)},
    {"[R",   Pc(PcKey::f3)},       {"OR",   Pc(PcKey::f3)},
    {"[S",   Pc(PcKey::f4)},       {"OS",   Pc(PcKey::f4)},
    // Shift+Tab, the back tab.
    {"[Z",   Pc(PcKey::tab, Held{true, false, false, false})},
    // The vt220 forms, CSI number ~.
    {"[1~",  Pc(PcKey::home)},     {"[7~",  Pc(PcKey::home)},
    {"[4~",  Pc(PcKey::end)},      {"[8~",  Pc(PcKey::end)},
    {"[2~",  Pc(PcKey::insert)},   {"[3~",  Pc(PcKey::del)},
    {"[5~",  Pc(PcKey::pageUp)},   {"[6~",  Pc(PcKey::pageDown)},
    {"[11~", Pc(PcKey::f1)},       {"[12~", Pc(PcKey::f2)},
    {"[13~", Pc(PcKey::f3)},       {"[14~", Pc(PcKey::f4)},
    {"[15~", Pc(PcKey::f5)},       {"[17~", Pc(PcKey::f6)},
    {"[18~", Pc(PcKey::f7)},       {"[19~", Pc(PcKey::f8)},
    {"[20~", Pc(PcKey::f9)},       {"[21~", Pc(PcKey::f10)},
    {"[23~", Pc(PcKey::f11)},      {"[24~", Pc(PcKey::f12)},
    // The linux console's F1..F5.
    {"[[A",  Pc(PcKey::f1)},       {"[[B",  Pc(PcKey::f2)},
    {"[[C",  Pc(PcKey::f3)},       {"[[D",  Pc(PcKey::f4)},
    {"[[E",  Pc(PcKey::f5)},
    // The keypad in application mode gives its characters.
    {"OM",   Types(keycode::enter)},
    {"Oj",   Types('*')},  {"Ok",   Types('+')},  {"Om",   Types('-')},
    {"On",   Types('.')},  {"Oo",   Types('/')},  {"OX",   Types('=')},
    {"Op",   Types('0')},  {"Oq",   Types('1')},  {"Or",   Types('2')},  {"Os",   Types('3')},
    {"Ot",   Types('4')},  {"Ou",   Types('5')},  {"Ov",   Types('6')},  {"Ow",   Types('7')},
    {"Ox",   Types('8')},  {"Oy",   Types('9')},
};
// clang-format on

std::optional<Key> FindSequenceKey(std::string_view sequence) {
    for (const SequenceKey& entry : sequenceKeys) {
        if (entry.sequence == sequence) {
            if (entry.meaning.character) {
                return entry.meaning.character;
            }
            return BiosKey(*entry.meaning.key, entry.meaning.held);
        }
    }
    return std::nullopt;
}

constexpr Held alt{false, false, true, false};

// The key, with or without Ctrl, that a terminal sends as a control character (Esc aside).
struct ControlKey {
    PcKey key;
    bool ctrl;
};

ControlKey ControlKeyOf(std::uint8_t byte) {
    switch (byte) {
        case 0x00:
            return {PcKey::digit2, true};  // Ctrl+@, Ctrl+Space
        case 0x08:
        case 0x7F:
            return {PcKey::backspace, false};
        case '\t':
            return {PcKey::tab, false};
        case '\r':
        case '\n':
            return {PcKey::enter, false};
        case 0x1C:
            return {PcKey::backslash, true};
        case 0x1D:
            return {PcKey::bracketRight, true};
        case 0x1E:
            return {PcKey::digit6, true};
        case 0x1F:
            return {PcKey::minus, true};
        default:
            assert(byte >= 1 && byte <= 26);
            return {*KeyTyping(static_cast<char>('a' + byte - 1)), true};
    }
}

// Alt with a character key, as the terminal sends it: Esc, then the character.
std::optional<Key> AltKey(std::uint8_t byte) {
    const auto key = KeyTyping(static_cast<char>(byte));
    return key ? BiosKey(*key, alt) : std::nullopt;
}

// The first number of a parameter string such as "3;5"; -1 for none, -2 for a malformed one.
int FirstNumber(std::string_view parameters) {
    const std::string_view first = parameters.substr(0, parameters.find(';'));
    if (first.empty()) {
        return -1;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), value);
    if (error != std::errc{} || end != first.data() + first.size()) {
        return -2;
    }
    return value;
}

std::optional<Key> CsiKey(std::string_view parameters, char final) {
    if (!parameters.empty() && std::strchr("<=>?", parameters.front()) != nullptr) {
        return std::nullopt;  // a report or private sequence, not a key
    }
    for (const char c : parameters) {
        if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) {
            return std::nullopt;
        }
    }
    const int number = FirstNumber(parameters);
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        return number < 0 ? std::nullopt : FindSequenceKey("[" + std::to_string(number) + "~");
    }
    // A letter form carries its modifiers as a second parameter after a first one of 1.
    if (number == -2 || number > 1) {
        return std::nullopt;
    }
    return FindSequenceKey(std::string{'[', final});
}

// An SGR mouse report, "<" button ";" column ";" row, ending in M (a press or a move) or m
// (a release): the pointer event of the first button, or nothing for the other buttons, the
// wheel and a malformed report.
std::optional<PointerEvent> SgrMouseReport(std::string_view parameters, char final) {
    std::array<int, 3> numbers{};
    std::string_view rest = parameters.substr(1);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto end = rest.find(';');
        const bool last = i + 1 == numbers.size();
        if ((end == std::string_view::npos) != last) {
            return std::nullopt;
        }
        const std::string_view field = rest.substr(0, end);
        const auto [stop, error] =
            std::from_chars(field.data(), field.data() + field.size(), numbers[i]);
        if (field.empty() || error != std::errc{} || stop != field.data() + field.size()) {
            return std::nullopt;
        }
        rest = last ? std::string_view{} : rest.substr(end + 1);
    }
    constexpr int modifierBits = 4 | 8 | 16;  // Shift, Meta, Ctrl: the same click
    constexpr int motionBit = 32;
    const int button = numbers[0] & ~modifierBits;
    PointerEvent event{PointerEvent::Action::press, numbers[2], numbers[1]};
    if (final == 'm' && button == 0) {
        event.action = PointerEvent::Action::release;
    } else if (final == 'M' && button == motionBit) {
        event.action = PointerEvent::Action::move;
    } else if (final != 'M' || button != 0) {
        return std::nullopt;
    }
    return event;
}

// The introducers of ECMA-48's control strings: OSC, DCS, SOS, PM and APC.
bool IntroducesControlString(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

void Emit(std::optional<Key> key, std::vector<DecodedKey>& out) {
    if (key) {
        out.push_back(DecodedKey::Of(*key));
    }
}

}  // namespace

KeyDecoder::KeyDecoder(std::chrono::milliseconds escapeTimeout) : escapeTimeout_(escapeTimeout) {}

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, TimePoint now,
                      std::vector<DecodedKey>& out) {
    Tick(now, out);
    now_ = now;
    for (const std::uint8_t byte : bytes) {
        Process(byte, out);
    }
}

void KeyDecoder::Tick(TimePoint now, std::vector<DecodedKey>& out) {
    now_ = now;
    if (state_ == State::ground || now < deadline_) {
        return;
    }
    if (state_ == State::escape) {
        Emit(altEscape_ ? BiosKey(PcKey::escape, alt) : Key::Character(keycode::escape), out);
    } else if (state_ == State::utf8) {
        // A character cut short by silence is malformed, as one cut short by another byte.
        FinishCharacter(out);
        return;
    } else if (state_ == State::controlString && stringLength_ == 0) {
        // Nothing came after "Esc P" or "Esc X": Alt with that letter, not a string.
        Emit(AltKey(stringIntroducer_), out);
    }
    Reset();
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::Deadline() const {
    if (state_ == State::ground) {
        return std::nullopt;
    }
    return deadline_;
}

void KeyDecoder::Reset() {
    state_ = State::ground;
    parameters_.clear();
    overflow_ = false;
    utf8_ = Utf8Decoder{};
    swallowCharacter_ = false;
    altEscape_ = false;
    stringIntroducer_ = 0;
    stringLength_ = 0;
    mouseBytesLeft_ = 0;
}

void KeyDecoder::Begin(State state) {
    if (state_ == State::ground) {
        deadline_ = now_ + escapeTimeout_;
    }
    state_ = state;
    parameters_.clear();
    overflow_ = false;
}

void KeyDecoder::Abort(std::uint8_t byte, std::vector<DecodedKey>& out) {
    Reset();
    Process(byte, out);
}

void KeyDecoder::Process(std::uint8_t byte, std::vector<DecodedKey>& out) {
    switch (state_) {
        case State::ground:
            Ground(byte, out);
            break;
        case State::escape:
            Escape(byte, out);
            break;
        case State::csi:
        case State::ss3:
        case State::linuxFunction:
            Sequence(byte, out);
            break;
        case State::utf8:
            Utf8(byte, out);
            break;
        case State::controlString:
            ControlString(byte, out);
            break;
        case State::controlStringEscape:
            ControlStringEscape(byte, out);
            break;
        case State::mouseReport:
            if (--mouseBytesLeft_ == 0) {
                Reset();
            }
            break;
    }
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (byte == esc) {
        Begin(State::escape);
    } else if (byte == '\r' || byte == '\n') {
        out.push_back(DecodedKey::Of(Key::Character(keycode::enter)));
    } else if (byte == 0x7F || byte == 0x08) {
        out.push_back(DecodedKey::Of(Key::Character(keycode::backspace)));
    } else if (byte == 0) {
        // The NUL that terminals send for Ctrl+2 (or Ctrl+@, Ctrl+Space).
        Emit(BiosKey(PcKey::digit2, Held{false, true, false, false}), out);
    } else if (byte < 0x80) {
        // Control bytes are the characters of the Ctrl chords, as the PC gave them.
        out.push_back(DecodedKey::Of(Key::Character(byte)));
    } else {
        Utf8(byte, out);
    }
}

void KeyDecoder::Escape(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (altEscape_) {
        // Esc, then Esc: Alt with a key whose own sequence begins with Esc, or Alt+Esc.
        if (byte == '[' || byte == 'O') {
            altEscape_ = false;
            Escape(byte, out);
            return;
        }
        Reset();
        Emit(BiosKey(PcKey::escape, alt), out);
        Process(byte, out);
        return;
    }
    if (byte == '[') {
        Begin(State::csi);
    } else if (byte == 'O') {
        Begin(State::ss3);
    } else if (IntroducesControlString(byte)) {
        Begin(State::controlString);
        stringIntroducer_ = byte;
    } else if (byte == esc) {
        altEscape_ = true;
    } else if (byte >= 0x20 && byte < 0x7F) {
        Reset();
        Emit(AltKey(byte), out);
    } else if (byte >= 0x80) {
        // Alt with a character outside ASCII: the PC had no such key; the character goes.
        Reset();
        swallowCharacter_ = true;
        Utf8(byte, out);
    } else {
        // Alt with a key that the terminal sends as a control character: Enter, Tab,
        // Backspace, or a Ctrl chord.
        Reset();
        const ControlKey control = ControlKeyOf(byte);
        Emit(BiosKey(control.key, Held{false, control.ctrl, true, false}), out);
    }
}

void KeyDecoder::Sequence(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (state_ == State::csi && byte == '[' && parameters_.empty()) {
        state_ = State::linuxFunction;
        return;
    }
    const bool rxvtFinal = byte == '$' && state_ == State::csi;
    if (byte >= 0x20 && byte < 0x40 && !rxvtFinal && state_ != State::linuxFunction) {
        if (parameters_.size() < maxParameterBytes) {
            parameters_.push_back(static_cast<char>(byte));
        } else {
            overflow_ = true;
        }
        return;
    }
    if (!((byte >= 0x40 && byte < 0x7F) || rxvtFinal)) {
        Abort(byte, out);
        return;
    }
    const char final = static_cast<char>(byte);
    if (state_ == State::csi && final == 'M' && parameters_.empty()) {
        // An X10 mouse report: the button and the two coordinates follow as three bytes.
        state_ = State::mouseReport;
        mouseBytesLeft_ = 3;
        return;
    }
    if (state_ == State::csi && !overflow_ && (final == 'M' || final == 'm') &&
        !parameters_.empty() && parameters_.front() == '<') {
        const std::optional<PointerEvent> pointer = SgrMouseReport(parameters_, final);
        Reset();
        if (pointer) {
            out.push_back(DecodedKey::Pointer(*pointer));
        }
        return;
    }
    std::optional<Key> key;
    if (!overflow_) {
        if (state_ == State::csi) {
            key = CsiKey(parameters_, final);
        } else if (state_ == State::ss3) {
            key = FindSequenceKey(std::string{'O', final});
        } else {
            key = FindSequenceKey(std::string{'[', '[', final});
        }
    }
    Reset();
    Emit(key, out);
}

void KeyDecoder::Utf8(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (state_ == State::utf8 && !utf8_.Continues(byte)) {
        // Cut short: the character is malformed, and the byte is read afresh, which may begin
        // an escape sequence.
        FinishCharacter(out);
        Process(byte, out);
        return;
    }
    characters_.clear();
    utf8_.Feed(byte, characters_);
    if (state_ == State::ground && utf8_.Pending()) {
        Begin(State::utf8);
    }
    if (!utf8_.Pending()) {
        const bool swallow = swallowCharacter_;
        Reset();
        if (!swallow) {
            EmitCharacters(out);
        }
    }
}

void KeyDecoder::FinishCharacter(std::vector<DecodedKey>& out) {
    characters_.clear();
    utf8_.Finish(characters_);
    const bool swallow = swallowCharacter_;
    Reset();
    if (!swallow) {
        EmitCharacters(out);
    }
}

void KeyDecoder::EmitCharacters(std::vector<DecodedKey>& out) {
    for (const char32_t character : characters_) {
        const std::optional<Key> key = TypedCharacter(character);
        out.push_back(key ? DecodedKey::Of(*key) : DecodedKey::Reject());
    }
}

void KeyDecoder::ControlString(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (byte == bel) {
        Reset();
    } else if (byte == esc) {
        state_ = State::controlStringEscape;
    } else if (++stringLength_ > maxStringBytes) {
        Abort(byte, out);
    } else {
        // A long string may come in several reads: it lasts while its bytes keep coming.
        deadline_ = now_ + escapeTimeout_;
    }
}

void KeyDecoder::ControlStringEscape(std::uint8_t byte, std::vector<DecodedKey>& out) {
    Reset();
    if (byte != '\\') {
        // Not ST: the string was cut short, and the Esc begins what follows.
        Begin(State::escape);
        Escape(byte, out);
    }
}

std::chrono::milliseconds EscapeTimeoutFromEnvironment(const char* escDelay) {
    if (escDelay == nullptr || *escDelay == '\0') {
        return KeyDecoder::defaultEscapeTimeout;
    }
    const std::string_view text{escDelay};
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 10000) {
        return KeyDecoder::defaultEscapeTimeout;
    }
    return std::chrono::milliseconds{value};
}

}  // namespace noughts
