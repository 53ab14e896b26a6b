// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/key.hpp"
#include "console/pointer_pad.hpp"
#include "console/text/utf8_decode.hpp"

namespace noughts {

// One result of decoding: a PC key, a typed character that code page 437 has no code for
// (the caller answers it with a beep, as the PC did for a key it could not buffer), or the
// first mouse button's press, move or release, at the terminal's own row and column.
struct DecodedKey {
    enum class Kind : std::uint8_t { key, reject, pointer };
    Kind kind = Kind::key;
    Key key{};
    PointerEvent pointer{};

    static constexpr DecodedKey Of(Key k) { return {Kind::key, k, {}}; }
    static constexpr DecodedKey Reject() { return {Kind::reject, Key{}, {}}; }
    static constexpr DecodedKey Pointer(PointerEvent event) {
        return {Kind::pointer, Key{}, event};
    }
    friend constexpr bool operator==(DecodedKey, DecodedKey) = default;
};

// Turns the bytes a terminal sends for its keys into PC keys. It is pure: it is fed bytes and
// told of the passing of time, and it never reads, sleeps or looks at a clock itself.
//
// UTF-8 characters become their code page 437 codes; escape sequences (xterm CSI and SS3
// forms, vt220 "~" forms, the linux console's function keys) become the PC keyboard's keys,
// with their modifiers ignored. Esc followed quickly by any other key is that key with Alt, as
// a terminal sends its Alt (Meta) chords: a letter or digit, and also Enter, Tab, Backspace, a
// Ctrl chord (Ctrl+Alt+C is Esc and Ctrl+C) and Esc itself; Esc twice before a key's sequence
// is that key with Alt. What the PC gave for each chord, or that it gave nothing, comes from
// the PC keyboard's layer (console/pc_keyboard), as for the other front ends. A lone Esc is
// told from the start of a chord or a sequence by time: when nothing follows it within the
// escape timeout, it is the Esc key. Unknown or malformed sequences are swallowed whole, and so
// are the terminal's control strings (OSC, DCS, APC, PM and SOS, up to BEL or ST) and X10
// mouse reports, which a paste or a stray reply may bring; malformed UTF-8 is refused like a
// character code page 437 lacks. The SGR mouse reports (CSI < button ; column ; row M or m)
// of the first button give pointer events, never keys; those of the other buttons and of the
// wheel are swallowed.
class KeyDecoder {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds defaultEscapeTimeout{25};

    explicit KeyDecoder(std::chrono::milliseconds escapeTimeout = defaultEscapeTimeout);

    // Decodes `bytes`, received at `now`, appending the results to `out`. A sequence left
    // incomplete waits for more bytes until Deadline().
    void Feed(std::span<const std::uint8_t> bytes, TimePoint now, std::vector<DecodedKey>& out);
    // Tells the decoder that `now` has come: an incomplete sequence whose deadline has passed
    // is resolved (a lone Esc becomes the Esc key, anything else is dropped).
    void Tick(TimePoint now, std::vector<DecodedKey>& out);
    // When Tick must be called next, while a sequence is incomplete.
    std::optional<TimePoint> Deadline() const;
    // Forgets an incomplete sequence.
    void Reset();

private:
    enum class State : std::uint8_t {
        ground,
        escape,
        csi,
        ss3,
        linuxFunction,
        utf8,
        controlString,        // after ESC ] P X ^ or _, up to its terminator
        controlStringEscape,  // an Esc within a control string: ST, or the string cut short
        mouseReport,          // the three bytes after ESC [ M
    };

    void Process(std::uint8_t byte, std::vector<DecodedKey>& out);
    void Ground(std::uint8_t byte, std::vector<DecodedKey>& out);
    void Escape(std::uint8_t byte, std::vector<DecodedKey>& out);
    void Sequence(std::uint8_t byte, std::vector<DecodedKey>& out);
    // A byte of a UTF-8 character, the first one included.
    void Utf8(std::uint8_t byte, std::vector<DecodedKey>& out);
    // Ends the character begun, cut short; a malformed one is refused.
    void FinishCharacter(std::vector<DecodedKey>& out);
    void EmitCharacters(std::vector<DecodedKey>& out);
    void ControlString(std::uint8_t byte, std::vector<DecodedKey>& out);
    void ControlStringEscape(std::uint8_t byte, std::vector<DecodedKey>& out);
    // Leaves ground for `state`; the deadline counts from the first byte of the sequence.
    void Begin(State state);
    // Gives up an incomplete sequence and decodes `byte` afresh.
    void Abort(std::uint8_t byte, std::vector<DecodedKey>& out);

    std::chrono::milliseconds escapeTimeout_;
    State state_ = State::ground;
    TimePoint now_{};
    TimePoint deadline_{};
    // Parameter and intermediate bytes of the sequence being read, kept up to a bound.
    std::string parameters_{};
    bool overflow_ = false;
    // The UTF-8 character being read, and the characters a byte completed.
    Utf8Decoder utf8_{};
    std::u32string characters_{};
    // Alt with a character outside ASCII: read the character, give no key.
    bool swallowCharacter_ = false;
    // Esc came twice: Alt with Esc, or with a key whose sequence follows.
    bool altEscape_ = false;
    // The control string being read: the byte after its Esc, and how long it is so far.
    std::uint8_t stringIntroducer_ = 0;
    std::size_t stringLength_ = 0;
    int mouseBytesLeft_ = 0;
};

// The escape timeout: the user's ESCDELAY value in milliseconds when it is a plain number of
// 0 to 10000, else the default.
std::chrono::milliseconds EscapeTimeoutFromEnvironment(const char* escDelay);

}  // namespace noughts
