// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace noughts {
namespace {

using namespace std::chrono_literals;
using TimePoint = KeyDecoder::TimePoint;

constexpr DecodedKey Char(int code) {
    return DecodedKey::Of(Key::Character(static_cast<std::uint8_t>(code)));
}
constexpr DecodedKey Ext(int scan) {
    return DecodedKey::Of(Key::Extended(static_cast<std::uint8_t>(scan)));
}
constexpr DecodedKey reject = DecodedKey::Reject();

std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Feeds one chunk of bytes as one read would deliver them, then lets the time pass so that
// a pending Esc resolves.
std::vector<DecodedKey> DecodeChunk(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes(bytes), start, out);
    decoder.Tick(start + 1s, out);
    return out;
}

struct ChunkCase {
    const char* name;
    std::string bytes;
    std::vector<DecodedKey> keys;
};

class DecodeChunkTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(DecodeChunkTest, GivesTheKeys) {
    EXPECT_EQ(DecodeChunk(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeChunkTest,
    testing::Values(
        ChunkCase{"Ascii", "aZ5 ~", {Char('a'), Char('Z'), Char('5'), Char(' '), Char('~')}},
        ChunkCase{"EnterFromCrAndLf", "\r\n", {Char(13), Char(13)}},
        ChunkCase{"BackspaceFromDelAndBs", "\x7f\x08", {Char(8), Char(8)}},
        ChunkCase{"TabAndCtrlLetters",
                  std::string("\t\x01\x03\x1a", 4),
                  {Char(9), Char(1), Char(3), Char(26)}},
        ChunkCase{"LoneEsc", "\x1b", {Char(27)}},
        ChunkCase{"EscEsc", "\x1b\x1b", {Char(27), Char(27)}},
        ChunkCase{"Utf8ToCp437",
                  "\xc3\xa9\xc2\xbb\xe2\x96\xa0\xe2\x94\x80",
                  {Char(0x82), Char(0xAF), Char(0xFE), Char(0xC4)}},
        ChunkCase{"Utf8WithoutCp437IsRejected",
                  "\xe2\x82\xac"
                  "a",
                  {reject, Char('a')}},
        ChunkCase{"FourByteUtf8IsRejected", "\xf0\x9f\x98\x80", {reject}},
        ChunkCase{"ControlPictureIsNotCtrlKey", "\xe2\x99\xa5", {reject}},
        ChunkCase{"InvalidUtf8Dropped", "\xff\x80\xc0\xafx", {Char('x')}},
        ChunkCase{"OverlongDropped", "\xe0\x80\xafx", {Char('x')}},
        ChunkCase{"SurrogateDropped", "\xed\xa0\x80x", {Char('x')}},
        ChunkCase{"TruncatedUtf8ThenAscii",
                  "\xc3"
                  "a",
                  {Char('a')}},
        ChunkCase{"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
        ChunkCase{"Ss3Arrows", "\x1bOA\x1bOD", {Ext(72), Ext(75)}},
        ChunkCase{"ModifiedArrow", "\x1b[1;5A\x1b[1;2D", {Ext(72), Ext(75)}},
        ChunkCase{"HomeEnd",
                  "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
                  {Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79)}},
        ChunkCase{"EditingBlock",
                  "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~",
                  {Ext(82), Ext(83), Ext(73), Ext(81), Ext(83)}},
        ChunkCase{"F1ToF4",
                  "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P",
                  {Ext(59), Ext(60), Ext(61), Ext(62), Ext(59)}},
        ChunkCase{
            "Vt220FunctionKeys",
            "\x1b[11~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
            {Ext(59), Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68), Ext(133), Ext(134)}},
        ChunkCase{"LinuxConsoleF1ToF5", "\x1b[[A\x1b[[B\x1b[[E", {Ext(59), Ext(60), Ext(63)}},
        ChunkCase{"ShiftTab", "\x1b[Z", {Ext(15)}},
        ChunkCase{"AltLetters",
                  "\x1bq\x1b"
                  "A\x1bm\x1b"
                  "L",
                  {Ext(16), Ext(30), Ext(50), Ext(38)}},
        ChunkCase{"AltDigits",
                  "\x1b"
                  "1\x1b"
                  "9\x1b"
                  "0",
                  {Ext(120), Ext(128), Ext(129)}},
        ChunkCase{"AltNonAsciiSwallowed", "\x1b\xc3\xa9x", {Char('x')}},
        ChunkCase{"UnknownCsiSwallowed", "\x1b[99~\x1b[?1;2c\x1b[97;5ux", {Char('x')}},
        ChunkCase{"CursorReportSwallowed", "\x1b[12;40Rx", {Char('x')}},
        ChunkCase{"OverlongSequenceSwallowed",
                  "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1~x",
                  {Char('x')}},
        ChunkCase{"ControlByteAbortsSequence", "\x1b[1\r", {Char(13)}},
        ChunkCase{"EscAbortsSequence", "\x1b[1\x1b[A", {Ext(72)}},
        ChunkCase{"RxvtModifiedKey", "\x1b[2$\x1b[3^", {Ext(82), Ext(83)}},
        ChunkCase{"KeypadApplicationMode", "\x1bOM\x1bOq\x1bOk", {Char(13), Char('1'), Char('+')}}),
    [](const testing::TestParamInfo<ChunkCase>& param) { return std::string(param.param.name); });

// Bytes that arrive in separate reads, each with the time it was read.
struct Arrival {
    std::string bytes;
    std::chrono::milliseconds at;
};

std::vector<DecodedKey> DecodeArrivals(const std::vector<Arrival>& arrivals,
                                       std::chrono::milliseconds end) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    for (const Arrival& arrival : arrivals) {
        decoder.Feed(Bytes(arrival.bytes), start + arrival.at, out);
    }
    decoder.Tick(start + end, out);
    return out;
}

TEST(KeyDecoderTiming, EscapeSequenceSplitAcrossReadsWithinTimeout) {
    EXPECT_EQ(DecodeArrivals({{"\x1b", 0ms}, {"[", 5ms}, {"A", 10ms}}, 100ms),
              std::vector{Ext(72)});
}

TEST(KeyDecoderTiming, EscThenBracketAfterTimeoutAreTwoKeys) {
    EXPECT_EQ(DecodeArrivals({{"\x1b", 0ms}, {"[A", 30ms}}, 100ms),
              (std::vector{Char(27), Char('['), Char('A')}));
}

TEST(KeyDecoderTiming, EscThenLetterIsAltOnlyWithinTimeout) {
    EXPECT_EQ(DecodeArrivals({{"\x1b", 0ms}, {"x", 20ms}}, 100ms), std::vector{Ext(45)});
    EXPECT_EQ(DecodeArrivals({{"\x1b", 0ms}, {"x", 26ms}}, 100ms),
              (std::vector{Char(27), Char('x')}));
}

TEST(KeyDecoderTiming, IncompleteSequenceIsDroppedAtItsDeadline) {
    EXPECT_EQ(DecodeArrivals({{"\x1b[1;", 0ms}, {"x", 40ms}}, 100ms), std::vector{Char('x')});
}

TEST(KeyDecoderTiming, DeadlineCountsFromTheEsc) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    EXPECT_FALSE(decoder.Deadline());
    decoder.Feed(Bytes("\x1b"), start, out);
    ASSERT_TRUE(decoder.Deadline());
    EXPECT_EQ(*decoder.Deadline(), start + 25ms);
    decoder.Feed(Bytes("["), start + 10ms, out);
    EXPECT_EQ(*decoder.Deadline(), start + 25ms);
    decoder.Tick(start + 24ms, out);
    EXPECT_TRUE(out.empty());
    decoder.Tick(start + 25ms, out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(decoder.Deadline());
}

TEST(KeyDecoderTiming, LongerTimeoutFromEscDelay) {
    KeyDecoder decoder{EscapeTimeoutFromEnvironment("100")};
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes("\x1b"), start, out);
    decoder.Feed(Bytes("OB"), start + 60ms, out);
    EXPECT_EQ(out, std::vector{Ext(80)});
}

TEST(KeyDecoderTiming, ResetForgetsAPendingEsc) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes("\x1b["), start, out);
    decoder.Reset();
    decoder.Feed(Bytes("A"), start + 1ms, out);
    EXPECT_EQ(out, std::vector{Char('A')});
}

TEST(EscapeTimeout, ReadsEscDelayOrFallsBack) {
    EXPECT_EQ(EscapeTimeoutFromEnvironment(nullptr), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment(""), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("0"), 0ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("250"), 250ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("12ms"), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("-5"), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("99999999999"), 25ms);
}

}  // namespace
}  // namespace noughts
