// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/key_decoder.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

#include "console/textmode/cp437_unicode.hpp"

namespace noughts {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::size_t maxParameterBytes = 16;

// The PC reports Alt with a letter by the letter's scan code, in keyboard order.
std::optional<Key> AltKey(std::uint8_t byte) {
    constexpr std::string_view topRow = "qwertyuiop";
    constexpr std::string_view homeRow = "asdfghjkl";
    constexpr std::string_view bottomRow = "zxcvbnm";
    const char c = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    if (const auto at = topRow.find(c); at != std::string_view::npos) {
        return Key::Extended(static_cast<std::uint8_t>(scancode::altQ + at));
    }
    if (const auto at = homeRow.find(c); at != std::string_view::npos) {
        return Key::Extended(static_cast<std::uint8_t>(scancode::altA + at));
    }
    if (const auto at = bottomRow.find(c); at != std::string_view::npos) {
        return Key::Extended(static_cast<std::uint8_t>(scancode::altZ + at));
    }
    if (c >= '1' && c <= '9') {
        return Key::Extended(static_cast<std::uint8_t>(scancode::alt1 + (c - '1')));
    }
    switch (c) {
        case '0':
            return Key::Extended(scancode::alt1 + 9);
        case '-':
            return Key::Extended(130);
        case '=':
            return Key::Extended(131);
        default:
            return std::nullopt;
    }
}

// The keys of the cursor block and F1..F4 that xterm sends as CSI or SS3 with a letter.
std::optional<Key> LetterKey(char final) {
    switch (final) {
        case 'A':
            return Key::Extended(scancode::up);
        case 'B':
            return Key::Extended(scancode::down);
        case 'C':
            return Key::Extended(scancode::right);
        case 'D':
            return Key::Extended(scancode::left);
        case 'H':
            return Key::Extended(scancode::home);
        case 'F':
            return Key::Extended(scancode::end);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return Key::Extended(static_cast<std::uint8_t>(scancode::f1 + (final - 'P')));
        default:
            return std::nullopt;
    }
}

// The vt220 forms, CSI number ~ (rxvt ends modified ones with ^, @ or $ instead).
std::optional<Key> TildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return Key::Extended(scancode::home);
        case 2:
            return Key::Extended(scancode::insert);
        case 3:
            return Key::Extended(scancode::del);
        case 4:
        case 8:
            return Key::Extended(scancode::end);
        case 5:
            return Key::Extended(scancode::pageUp);
        case 6:
            return Key::Extended(scancode::pageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return Key::Extended(static_cast<std::uint8_t>(scancode::f1 + (number - 11)));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return Key::Extended(static_cast<std::uint8_t>(scancode::f1 + 5 + (number - 17)));
        case 23:
            return Key::Extended(scancode::f11);
        case 24:
            return Key::Extended(scancode::f12);
        default:
            return std::nullopt;
    }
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
    if (number == -2) {
        return std::nullopt;
    }
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        return TildeKey(number);
    }
    if (number > 1) {
        return std::nullopt;
    }
    if (final == 'Z') {
        return Key::Extended(scancode::shiftTab);
    }
    return LetterKey(final);
}

// SS3 forms: the cursor block and F1..F4, and the keypad in application mode.
std::optional<Key> Ss3Key(char final) {
    if (final == 'M') {
        return Key::Character(keycode::enter);
    }
    if (final >= 'p' && final <= 'y') {
        return Key::Character(static_cast<std::uint8_t>('0' + (final - 'p')));
    }
    constexpr std::string_view keypadFinals = "jkmnoX";
    constexpr std::string_view keypadCharacters = "*+-./=";
    if (const auto at = keypadFinals.find(final); at != std::string_view::npos) {
        return Key::Character(static_cast<std::uint8_t>(keypadCharacters[at]));
    }
    return LetterKey(final);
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
        out.push_back(DecodedKey::Of(Key::Extended(3)));  // Ctrl+2 (Ctrl+@) on the PC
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
        out.push_back(DecodedKey::Of(Key::Extended(14)));  // Alt+Backspace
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
    std::optional<Key> key;
    if (!overflow_) {
        if (state_ == State::csi) {
            key = CsiKey(parameters_, final);
        } else if (state_ == State::ss3) {
            key = Ss3Key(final);
        } else if (final >= 'A' && final <= 'E') {
            key = Key::Extended(static_cast<std::uint8_t>(scancode::f1 + (final - 'A')));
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
