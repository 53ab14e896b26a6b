// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/key_decoder.hpp"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "console/textmode/cp437_unicode.hpp"

namespace noughts {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t bel = 0x07;
constexpr std::size_t maxParameterBytes = 16;
// Terminals' replies and the strings a paste may hold are far shorter; past this it is no
// control string, and what follows is read as keys again.
constexpr std::size_t maxStringBytes = 4096;

constexpr Key Ext(int scan) {
    return Key::Extended(static_cast<std::uint8_t>(scan));
}
constexpr Key Char(int code) {
    return Key::Character(static_cast<std::uint8_t>(code));
}

// Every sequence of a key, as the terminal sends it after Esc without modifiers, and the PC
// key it stands for. Modified forms ("[1;5A", "[3;5~") and rxvt's "^", "@" and "$" endings
// of the "~" forms are brought to these forms first.
struct SequenceKey {
    std::string_view sequence;
    Key key;
};

// clang-format off
constexpr SequenceKey sequenceKeys[] = {
    // The cursor block and F1..F4 as xterm sends them: CSI, or SS3 in application mode.
    {"[A",   Ext(scancode::up)},       {"OA",   Ext(scancode::up)},
    {"[B",   Ext(scancode::down)},     {"OB",   Ext(scancode::down)},
    {"[C",   Ext(scancode::right)},    {"OC",   Ext(scancode::right)},
    {"[D",   Ext(scancode::left)},     {"OD",   Ext(scancode::left)},
    {"[H",   Ext(scancode::home)},     {"OH",   Ext(scancode::home)},
    {"[F",   Ext(scancode::end)},      {"OF",   Ext(scancode::end)},
    {"[P",   Ext(scancode::f1)},       {"OP",   Ext(scancode::f1)},
    {"[Q",   Ext(scancode::f1 + 1)},   {"OQ",   Ext(scancode::f1 + 1)},
    {"[R",   Ext(scancode::f1 + 2)},   {"OR",   Ext(scancode::f1 + 2)},
    {"[S",   Ext(scancode::f1 + 3)},   {"OS",   Ext(scancode::f1 + 3)},
    {"[Z",   Ext(scancode::shiftTab)},
    // The vt220 forms, CSI number ~.
    {"[1~",  Ext(scancode::home)},     {"[7~",  Ext(scancode::home)},
    {"[4~",  Ext(scancode::end)},      {"[8~",  Ext(scancode::end)},
    {"[2~",  Ext(scancode::insert)},   {"[3~",  Ext(scancode::del)},
    {"[5~",  Ext(scancode::pageUp)},   {"[6~",  Ext(scancode::pageDown)},
    {"[11~", Ext(scancode::f1)},       {"[12~", Ext(scancode::f1 + 1)},
    {"[13~", Ext(scancode::f1 + 2)},   {"[14~", Ext(scancode::f1 + 3)},
    {"[15~", Ext(scancode::f1 + 4)},   {"[17~", Ext(scancode::f1 + 5)},
    {"[18~", Ext(scancode::f1 + 6)},   {"[19~", Ext(scancode::f1 + 7)},
    {"[20~", Ext(scancode::f1 + 8)},   {"[21~", Ext(scancode::f1 + 9)},
    {"[23~", Ext(scancode::f11)},      {"[24~", Ext(scancode::f12)},
    // The linux console's F1..F5.
    {"[[A",  Ext(scancode::f1)},       {"[[B",  Ext(scancode::f1 + 1)},
    {"[[C",  Ext(scancode::f1 + 2)},   {"[[D",  Ext(scancode::f1 + 3)},
    {"[[E",  Ext(scancode::f1 + 4)},
    // The keypad in application mode gives its characters.
    {"OM",   Char(keycode::enter)},
    {"Oj",   Char('*')},  {"Ok",   Char('+')},  {"Om",   Char('-')},
    {"On",   Char('.')},  {"Oo",   Char('/')},  {"OX",   Char('=')},
    {"Op",   Char('0')},  {"Oq",   Char('1')},  {"Or",   Char('2')},  {"Os",   Char('3')},
    {"Ot",   Char('4')},  {"Ou",   Char('5')},  {"Ov",   Char('6')},  {"Ow",   Char('7')},
    {"Ox",   Char('8')},  {"Oy",   Char('9')},
};

// Alt with a character key: the PC reports the key's scan code, numbered in keyboard order
// along each row from the first key's.
struct AltRow {
    std::string_view keys;
    std::uint8_t firstScan;
};

constexpr AltRow altRows[] = {
    {"qwertyuiop", scancode::altQ},
    {"asdfghjkl",  scancode::altA},
    {"zxcvbnm",    scancode::altZ},
    {"1234567890", scancode::alt1},
    {"-=",         scancode::altMinus},
};
// clang-format on

std::optional<Key> FindSequenceKey(std::string_view sequence) {
    for (const SequenceKey& entry : sequenceKeys) {
        if (entry.sequence == sequence) {
            return entry.key;
        }
    }
    return std::nullopt;
}

std::optional<Key> AltKey(std::uint8_t byte) {
    const char c = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    for (const AltRow& row : altRows) {
        if (const auto at = row.keys.find(c); at != std::string_view::npos) {
            return Ext(row.firstScan + static_cast<int>(at));
        }
    }
    return std::nullopt;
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
        out.push_back(DecodedKey::Of(Key::Character(keycode::escape)));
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
    utf8Remaining_ = 0;
    swallowCharacter_ = false;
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
        out.push_back(DecodedKey::Of(Ext(scancode::ctrl2)));
    } else if (byte < 0x80) {
        out.push_back(DecodedKey::Of(Key::Character(byte)));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        Begin(State::utf8);
        // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
        utf8Lower_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
        utf8Upper_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
        if (byte < 0xE0) {
            codePoint_ = byte & 0x1Fu;
            utf8Remaining_ = 1;
        } else if (byte < 0xF0) {
            codePoint_ = byte & 0x0Fu;
            utf8Remaining_ = 2;
        } else {
            codePoint_ = byte & 0x07u;
            utf8Remaining_ = 3;
        }
    }
    // Other bytes cannot start a UTF-8 character: dropped.
}

void KeyDecoder::Escape(std::uint8_t byte, std::vector<DecodedKey>& out) {
    if (byte == '[') {
        Begin(State::csi);
    } else if (byte == 'O') {
        Begin(State::ss3);
    } else if (IntroducesControlString(byte)) {
        Begin(State::controlString);
        stringIntroducer_ = byte;
    } else if (byte == esc) {
        // Esc typed twice: the first one is a key of its own.
        out.push_back(DecodedKey::Of(Key::Character(keycode::escape)));
        Reset();
        Begin(State::escape);
    } else if (byte >= 0x20 && byte < 0x7F) {
        Reset();
        Emit(AltKey(byte), out);
    } else if (byte == 0x7F || byte == 0x08) {
        Reset();
        out.push_back(DecodedKey::Of(Ext(scancode::altBackspace)));
    } else if (byte >= 0x80) {
        Reset();
        Ground(byte, out);
        swallowCharacter_ = state_ == State::utf8;
    } else {
        Reset();  // Alt with a control key: the PC has no code for most of them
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
    if (byte < utf8Lower_ || byte > utf8Upper_) {
        Abort(byte, out);
        return;
    }
    codePoint_ = codePoint_ << 6 | (byte & 0x3Fu);
    utf8Lower_ = 0x80;
    utf8Upper_ = 0xBF;
    if (--utf8Remaining_ > 0) {
        return;
    }
    const bool swallow = swallowCharacter_;
    Reset();
    if (swallow) {
        return;
    }
    // The pictures of the control codes stand for keys (Ctrl+C among them), not characters.
    const std::optional<std::uint8_t> code = UnicodeToCp437(codePoint_);
    if (code && *code >= 0x20) {
        out.push_back(DecodedKey::Of(Key::Character(*code)));
    } else {
        out.push_back(DecodedKey::Reject());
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
