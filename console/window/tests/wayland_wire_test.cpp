// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/wayland_wire.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace noughts {
namespace {

using State = RegistryAnswer::State;

// Messages as a display writes them, in the host's byte order.
class Wire {
public:
    Wire& Message(std::uint32_t object, std::uint16_t opcode, std::vector<std::uint32_t> words) {
        // The size counts the 8 header bytes as well as the arguments, so one argument word makes
        // a message of 12.
        const auto size = static_cast<std::uint32_t>(8 + 4 * words.size());
        Put(object);
        // The second header word holds the size in its upper 16 bits and the opcode in its lower
        // 16.
        Put(size << 16 | opcode);
        for (const std::uint32_t word : words) {
            Put(word);
        }
        return *this;
    }
    Wire& Global(std::uint32_t name, const std::string& interface) {
        // The length sent ahead of the text counts its terminating zero: 8 for "wl_seat".
        std::vector<std::uint32_t> words{name, static_cast<std::uint32_t>(interface.size() + 1)};
        // Room for the text and its zero, rounded up to whole words: 7 characters take (7 + 4) / 4
        // = 2 words, 8 take 3. The zero fill supplies both the terminator and the padding.
        std::vector<std::uint32_t> text((interface.size() + 4) / 4, 0);
        std::memcpy(text.data(), interface.data(), interface.size());
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(1);  // version
        return Message(waylandRegistryId, 0, words);
    }
    Wire& Done() { return Message(waylandCallbackId, 0, {7}); }
    // Puts the words as they are, with no size worked out, so that a case can give a header that
    // lies about its message.
    Wire& Raw(std::vector<std::uint32_t> words) {
        for (const std::uint32_t word : words) {
            Put(word);
        }
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Put(std::uint32_t word) {
        const auto at = bytes_.size();
        bytes_.resize(at + 4);
        std::memcpy(bytes_.data() + at, &word, 4);
    }
    std::vector<std::uint8_t> bytes_;
};

struct Case {
    const char* name;
    Wire wire;
    State state;
    bool seat;
};

// GoogleTest calls this to print a parameter, which keeps the wire's bytes out of the output.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class WaylandWireTest : public testing::TestWithParam<Case> {};

TEST_P(WaylandWireTest, ReadsTheAnswer) {
    const Case& c = GetParam();
    RegistryAnswer answer;
    const std::size_t read = ReadRegistryMessages(c.wire.Bytes(), answer);
    EXPECT_EQ(answer.state, c.state);
    EXPECT_EQ(answer.seat, c.seat);
    EXPECT_LE(read, c.wire.Bytes().size());
}

// The broken sizes: 12 announced with only the 8 header bytes there must wait for more, while 4
// and 10 can never become valid. The string of 400 bytes sits in a message of 20, whose own size
// is sound, so the reader passes over it and still reaches the callback.
INSTANTIATE_TEST_SUITE_P(
    Answers, WaylandWireTest,
    testing::Values(
        Case{"ASeatAmongTheGlobals",
             Wire().Global(1, "wl_compositor").Global(2, "wl_seat").Global(3, "wl_shm").Done(),
             State::done, true},
        Case{"NoSeat", Wire().Global(1, "wl_compositor").Global(3, "wl_shm").Done(), State::done,
             false},
        Case{"ASeatOnlyByItsPrefix", Wire().Global(2, "wl_seat_x").Done(), State::done, false},
        Case{"NotDoneYet", Wire().Global(2, "wl_seat"), State::waiting, true},
        Case{"ACutMessageWaits", Wire().Global(2, "wl_seat").Raw({waylandCallbackId, 12u << 16}),
             State::waiting, true},
        Case{"Refused", Wire().Message(waylandDisplayId, 0, {1, 1, 0}), State::refused, false},
        Case{"ASizeShorterThanTheHeader", Wire().Raw({waylandRegistryId, 4u << 16}),
             State::malformed, false},
        Case{"ASizeNotAWholeWord", Wire().Raw({waylandRegistryId, 10u << 16, 0}), State::malformed,
             false},
        Case{"AStringLongerThanItsMessage",
             Wire().Message(waylandRegistryId, 0, {2, 400, 0x735F6C77}).Done(), State::done, false},
        Case{"NothingAfterTheCallbackIsRead", Wire().Done().Global(2, "wl_seat"), State::done,
             false}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The display may split its answer anywhere: read a byte at a time, as the probe keeps what it
// has not read yet, the answer is the same.
TEST(WaylandWire, AnAnswerInPiecesReadsAsAWhole) {
    // A copy, since the chained calls return a reference to a temporary that ends with this
    // statement.
    const Wire wire = Wire().Global(1, "wl_compositor").Global(2, "wl_seat").Done();
    std::vector<std::uint8_t> kept;
    RegistryAnswer answer;
    for (const std::uint8_t byte : wire.Bytes()) {
        kept.push_back(byte);
        const std::size_t read = ReadRegistryMessages(kept, answer);
        // Only what was read goes, so an unfinished message stays at the front and grows with the
        // next byte, while `answer` carries the state from call to call.
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(read));
    }
    EXPECT_EQ(answer.state, State::done);
    EXPECT_TRUE(answer.seat);
    // The callback's message must count as read too.
    EXPECT_TRUE(kept.empty());
}

}  // namespace
}  // namespace noughts
