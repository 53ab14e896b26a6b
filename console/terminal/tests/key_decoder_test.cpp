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

// Checks that KeyDecoder turns the bytes a terminal sends into keys, pointer events and rejects,
// and that it settles unfinished input by time. Two tables drive most of it: one feeds all bytes
// of a case in a single read, the other spreads them over reads at given times. Both end with a
// Tick past the deadline, so that whatever is still pending is resolved before the lists are
// compared. The single tests after them look at the deadline itself, at Reset and at the timeout
// read from the environment. Time is passed in as values, so nothing here sleeps.
constexpr DecodedKey Char(int code) {
    return DecodedKey::Of(Key::Character(static_cast<std::uint8_t>(code)));
}
// Takes an int because the tables add to scan codes, as in altA + 8, and such a sum is an int; the
// cast brings it back to a byte.
constexpr DecodedKey Ext(int scan) {
    return DecodedKey::Of(Key::Extended(static_cast<std::uint8_t>(scan)));
}
// Stands for input that is refused visibly. Unknown escape sequences are different: they are
// swallowed and leave no entry at all.
constexpr DecodedKey reject = DecodedKey::Reject();
// Row comes before column here, the other way round from the SGR report: "\x1b[<0;12;5M" is column
// 12, row 5, and so Pointer(press, 5, 12).
constexpr DecodedKey Pointer(PointerEvent::Action action, int row, int column) {
    return DecodedKey::Pointer(PointerEvent{action, row, column});
}
using enum PointerEvent::Action;

// The span only refers to the characters, so they must outlive the call it is passed to. The
// length comes from the view, so a NUL inside the bytes is kept.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Feeds one chunk of bytes as one read would deliver them, then lets the time pass so that
// a pending Esc resolves.
std::vector<DecodedKey> DecodeChunk(std::string_view bytes) {
    // A fresh decoder for each call, so that no pending input leaks from one case into the next.
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes(bytes), start, out);
    // A second is far past the default timeout of 25 ms. A lone "\x1b" gives nothing in Feed,
    // since an Alt chord or a sequence could still follow; it becomes the Esc key here. Both calls
    // append to the same list, so it keeps the order in which the keys were decided.
    decoder.Tick(start + 1s, out);
    return out;
}

// One row of the table. The name becomes part of the test's name, so it must be unique in the
// table and made of letters and digits.
struct ChunkCase {
    const char* name;
    // A std::string rather than a C string, so that a row can hold NUL bytes; such rows give the
    // length explicitly, since the literal would otherwise end at the first NUL.
    std::string bytes;
    // The whole expected output in order: an extra key fails the case just as a missing one does.
    std::vector<DecodedKey> keys;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name; without it, a
// failure would print the object's raw bytes.
void PrintTo(const ChunkCase& c, std::ostream* out) {
    *out << c.name;
}

// Needs no state of its own: it only ties the parameter type to the tests.
class DecodeChunkTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(DecodeChunkTest, GivesTheKeys) {
    EXPECT_EQ(DecodeChunk(GetParam().bytes), GetParam().keys);
}

using namespace scancode;

// Scan codes follow the keyboard's rows, so letters are reached by offset: altA + 8 is Alt+L (A S
// D F G H J K L), altZ + 2 is Alt+C, altQ + 9 is Alt+P, and alt1 + 9 is Alt+0. A trailing x in a
// row proves that the decoder is back to plain input after what it swallowed. Literals are split
// before a letter or digit that would otherwise be read as part of the hex escape: "\xac" "a" is
// two bytes. The overlong string shows the limit: 4096 bytes are swallowed, then b and c are keys
// again.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeChunkTest,
    testing::Values(
        ChunkCase{"Ascii", "aZ5 ~", {Char('a'), Char('Z'), Char('5'), Char(' '), Char('~')}},
        ChunkCase{"EnterFromCrAndLf", "\r\n", {Char(keycode::enter), Char(keycode::enter)}},
        ChunkCase{"BackspaceFromDelAndBs",
                  "\x7f\x08",
                  {Char(keycode::backspace), Char(keycode::backspace)}},
        ChunkCase{"TabAndCtrlLetters",
                  std::string("\t\x01\x03\x1a", 4),
                  {Char(keycode::tab), Char(1), Char(keycode::ctrlC), Char(keycode::ctrlZ)}},
        ChunkCase{"NulIsCtrl2", std::string("\0", 1), {Ext(ctrl2)}},
        ChunkCase{"LoneEsc", "\x1b", {Char(keycode::escape)}},
        ChunkCase{"Utf8ToCp437",
                  "\xc3\xa9\xc2\xbb\xe2\x96\xa0\xe2\x94\x80",
                  {Char(0x82), Char(0xAF), Char(0xFE), Char(0xC4)}},
        ChunkCase{"Utf8WithoutCp437IsRejected",
                  "\xe2\x82\xac"
                  "a",
                  {reject, Char('a')}},
        ChunkCase{"FourByteUtf8IsRejected", "\xf0\x9f\x98\x80", {reject}},
        ChunkCase{"ControlPictureIsNotCtrlKey", "\xe2\x99\xa5", {reject}},
        // Malformed UTF-8 is refused part by part, as in the window and the page.
        ChunkCase{
            "InvalidUtf8Refused", "\xff\x80\xc0\xafx", {reject, reject, reject, reject, Char('x')}},
        ChunkCase{"OverlongRefused", "\xe0\x80\xafx", {reject, reject, reject, Char('x')}},
        ChunkCase{"SurrogateRefused", "\xed\xa0\x80x", {reject, reject, reject, Char('x')}},
        ChunkCase{"TruncatedUtf8ThenAscii",
                  "\xc3"
                  "a",
                  {reject, Char('a')}},
        ChunkCase{"TruncatedUtf8ThenEscape", "\xc3\x1b[A", {reject, Ext(up)}},
        // A terminal's Alt chords with the keys it sends as control characters, and with Esc:
        // what the PC gave for Alt with that key, or nothing, never an Esc.
        ChunkCase{"AltEnterGivesNothing", "\x1b\r\x1b\n", {}},
        ChunkCase{"AltTabIsTab", "\x1b\t", {Char(keycode::tab)}},
        ChunkCase{"CtrlAltLetterIsAltLetter",
                  "\x1b\x01\x1b\x0c\x1b\x03\x1b\x1a",
                  {Ext(altA), Ext(altA + 8), Ext(altZ + 2), Ext(altZ)}},
        ChunkCase{"CtrlAltHIsAltBackspace", "\x1b\x08", {Ext(altBackspace)}},
        ChunkCase{"CtrlAltSymbols",
                  std::string("\x1b\x00\x1b\x1f\x1b\x1e\x1b\x1c\x1b\x1d", 10),
                  {Ext(alt1 + 1), Ext(altMinus), Ext(alt1 + 5)}},
        ChunkCase{"AltEscGivesNothing", "\x1b\x1b", {}},
        ChunkCase{"AltEscThenALetter", "\x1b\x1bx", {Char('x')}},
        ChunkCase{
            "EscTwiceBeforeASequenceIsAltWithTheKey", "\x1b\x1b[A\x1b\x1bOB", {Ext(up), Ext(down)}},
        ChunkCase{"EscThriceIsAltEscThenEsc", "\x1b\x1b\x1b", {Char(keycode::escape)}},
        ChunkCase{"AltShiftUpIsUp", "\x1b[1;3A\x1b[1;4A", {Ext(up), Ext(up)}},
        ChunkCase{
            "CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(up), Ext(down), Ext(right), Ext(left)}},
        ChunkCase{"Ss3Arrows", "\x1bOA\x1bOD", {Ext(up), Ext(left)}},
        ChunkCase{"ModifiedArrow", "\x1b[1;5A\x1b[1;2D", {Ext(up), Ext(left)}},
        ChunkCase{
            "HomeEnd",
            "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
            {Ext(home), Ext(end), Ext(home), Ext(end), Ext(home), Ext(end), Ext(home), Ext(end)}},
        ChunkCase{"EditingBlock",
                  "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~",
                  {Ext(insert), Ext(del), Ext(pageUp), Ext(pageDown), Ext(del)}},
        ChunkCase{"F1ToF4",
                  "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P",
                  {Ext(f1), Ext(f1 + 1), Ext(f1 + 2), Ext(f1 + 3), Ext(f1)}},
        ChunkCase{"Vt220FunctionKeys",
                  "\x1b[11~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                  {Ext(f1), Ext(f1 + 4), Ext(f1 + 5), Ext(f1 + 6), Ext(f1 + 7), Ext(f1 + 8),
                   Ext(f1 + 9), Ext(f11), Ext(f12)}},
        ChunkCase{
            "LinuxConsoleF1ToF5", "\x1b[[A\x1b[[B\x1b[[E", {Ext(f1), Ext(f1 + 1), Ext(f1 + 4)}},
        ChunkCase{"ShiftTab", "\x1b[Z", {Ext(shiftTab)}},
        ChunkCase{"AltLetters",
                  "\x1bq\x1b"
                  "A\x1bm\x1b"
                  "L",
                  {Ext(altQ), Ext(altA), Ext(altZ + 6), Ext(altA + 8)}},
        ChunkCase{"AltDigits",
                  "\x1b"
                  "1\x1b"
                  "9\x1b"
                  "0",
                  {Ext(alt1), Ext(alt1 + 8), Ext(alt1 + 9)}},
        ChunkCase{"AltMinusEqualsBackspace",
                  "\x1b-\x1b=\x1b\x7f",
                  {Ext(altMinus), Ext(altEquals), Ext(altBackspace)}},
        ChunkCase{"AltNonAsciiSwallowed", "\x1b\xc3\xa9x", {Char('x')}},
        ChunkCase{"UnknownCsiSwallowed", "\x1b[99~\x1b[?1;2c\x1b[97;5ux", {Char('x')}},
        ChunkCase{"CursorReportSwallowed", "\x1b[12;40Rx", {Char('x')}},
        ChunkCase{"OverlongSequenceSwallowed",
                  "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1~x",
                  {Char('x')}},
        ChunkCase{"ControlByteAbortsSequence", "\x1b[1\r", {Char(keycode::enter)}},
        ChunkCase{"EscAbortsSequence", "\x1b[1\x1b[A", {Ext(up)}},
        ChunkCase{"RxvtModifiedKey", "\x1b[2$\x1b[3^", {Ext(insert), Ext(del)}},
        ChunkCase{"KeypadApplicationMode",
                  "\x1bOM\x1bOq\x1bOk",
                  {Char(keycode::enter), Char('1'), Char('+')}},
        // Control strings and mouse reports that a paste or a stray reply brings.
        ChunkCase{"OscEndedByBelSwallowed", "\x1b]0;title\x07x", {Char('x')}},
        ChunkCase{"OscEndedBySt", "\x1b]52;c;YWJj\x1b\\x", {Char('x')}},
        ChunkCase{"DcsSwallowed", "\x1bP1$rq\x1b\\x", {Char('x')}},
        ChunkCase{"ApcPmSosSwallowed",
                  "\x1b_a;b\x1b\\\x1b^note\x07\x1bXstart of string\x1b\\x",
                  {Char('x')}},
        ChunkCase{"StringKeepsControlBytesAndUtf8",
                  "\x1b]2;\x01\r\xc3\xa9\xe2\x80\x9c\x07x",
                  {Char('x')}},
        ChunkCase{"StringCutShortByAnEscape", "\x1b]0;tit\x1b[A", {Ext(up)}},
        ChunkCase{"OverlongStringIsGivenUp",
                  "\x1b]" + std::string(4096, 'a') + "bc",
                  {Char('b'), Char('c')}},
        ChunkCase{"AltPAndAltXWhenNothingFollows", "\x1bP", {Ext(altQ + 9)}},
        ChunkCase{"X10MouseReportSwallowed",
                  "\x1b[M !!x\x1b[M\xff\x80\x1b"
                  "y",
                  {Char('x'), Char('y')}},
        ChunkCase{"UrxvtMouseSwallowed", "\x1b[32;12;5Mx", {Char('x')}},
        // The SGR reports of the first button: column, then row.
        ChunkCase{"SgrPressMoveAndRelease",
                  "\x1b[<0;12;5M\x1b[<32;13;6M\x1b[<0;13;6m",
                  {Pointer(press, 5, 12), Pointer(move, 6, 13), Pointer(release, 6, 13)}},
        ChunkCase{"SgrClickWithModifiersIsAClick",
                  "\x1b[<4;1;1M\x1b[<24;200;100m",
                  {Pointer(press, 1, 1), Pointer(release, 100, 200)}},
        ChunkCase{"SgrOtherButtonsWheelAndBareMotionSwallowed",
                  "\x1b[<1;3;3M\x1b[<2;3;3M\x1b[<2;3;3m\x1b[<64;3;3M\x1b[<65;3;3M"
                  "\x1b[<35;3;3M\x1b[<34;3;3Mx",
                  {Char('x')}},
        ChunkCase{"SgrMalformedSwallowed",
                  "\x1b[<0;3M\x1b[<0;3;3;3M\x1b[<;3;3M\x1b[<0;3;M\x1b[<0;3;3~x",
                  {Char('x')}},
        ChunkCase{
            "SgrReportAmongKeys",
            "5\x1b[<0;40;8M\x1b[<0;40;8m\r",
            {Char('5'), Pointer(press, 8, 40), Pointer(release, 8, 40), Char(keycode::enter)}}),
    [](const testing::TestParamInfo<ChunkCase>& param) { return std::string(param.param.name); });

// Bytes that arrive in separate reads, each with the time it was read.
struct Arrival {
    std::string bytes;
    // Counted from the start of the case, not from the arrival before, so the times in a row must
    // not go backwards.
    std::chrono::milliseconds at;
};

// Plays the reads to one decoder and ticks once at `end`, which must lie past the deadline of the
// last arrival for its pending input to be settled.
std::vector<DecodedKey> DecodeArrivals(const std::vector<Arrival>& arrivals,
                                       std::chrono::milliseconds end) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    for (const Arrival& arrival : arrivals) {
        // No Tick runs between the reads, so Feed itself must first settle input whose deadline
        // has passed. With "\x1b" at 0 ms and "[A" at 30 ms, the second call has to give Esc
        // before it takes [ and A as plain characters.
        decoder.Feed(Bytes(arrival.bytes), start + arrival.at, out);
    }
    decoder.Tick(start + end, out);
    return out;
}

// One row of the timing table; its name serves the test's name and the failure message, as in
// ChunkCase.
struct ArrivalCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<DecodedKey> keys;
};

void PrintTo(const ArrivalCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeArrivalsTest : public testing::TestWithParam<ArrivalCase> {};

TEST_P(DecodeArrivalsTest, GivesTheKeys) {
    // The latest arrival in the table is at 50 ms, so 100 ms leaves more than the 25 ms timeout
    // after it.
    EXPECT_EQ(DecodeArrivals(GetParam().arrivals, 100ms), GetParam().keys);
}

// The deadline itself already counts as too late: Enter 24 ms after Esc is a chord, at 25 ms it is
// a key of its own. An escape sequence has its 25 ms from the Esc, but a control string gets new
// time with each read: its parts at 0, 20 and 40 ms are still one string. Esc and P alone are
// Alt+P, yet an x within the timeout makes them the start of a string, which is then dropped
// unended and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Timing, DecodeArrivalsTest,
    testing::Values(
        ArrivalCase{"EscapeSequenceSplitAcrossReadsWithinTimeout",
                    {{"\x1b", 0ms}, {"[", 5ms}, {"A", 10ms}},
                    {Ext(up)}},
        ArrivalCase{"SgrMouseReportSplitAcrossReads",
                    {{"\x1b[<0;4", 0ms}, {"0;8", 5ms}, {"M", 10ms}},
                    {DecodedKey::Pointer(PointerEvent{PointerEvent::Action::press, 8, 40})}},
        ArrivalCase{"EscThenBracketAfterTimeoutAreTwoKeys",
                    {{"\x1b", 0ms}, {"[A", 30ms}},
                    {Char(keycode::escape), Char('['), Char('A')}},
        ArrivalCase{
            "EscThenLetterWithinTimeoutIsAlt", {{"\x1b", 0ms}, {"x", 20ms}}, {Ext(altZ + 1)}},
        ArrivalCase{"EscThenLetterAfterTimeoutAreTwoKeys",
                    {{"\x1b", 0ms}, {"x", 26ms}},
                    {Char(keycode::escape), Char('x')}},
        // A chord with a control character or Esc, within the escape timeout or past it.
        ArrivalCase{"EscThenEnterWithinTimeoutIsAltEnter", {{"\x1b", 0ms}, {"\r", 24ms}}, {}},
        ArrivalCase{"EscThenEnterAtTimeoutAreTwoKeys",
                    {{"\x1b", 0ms}, {"\r", 25ms}},
                    {Char(keycode::escape), Char(keycode::enter)}},
        ArrivalCase{"EscThenCtrlCWithinTimeoutIsCtrlAltC",
                    {{"\x1b", 0ms}, {"\x03", 10ms}},
                    {Ext(altZ + 2)}},
        // Esc, then the break key past the timeout: the Esc, then the break.
        ArrivalCase{"EscThenCtrlCAfterTimeoutAreTwoKeys",
                    {{"\x1b", 0ms}, {"\x03", 30ms}},
                    {Char(keycode::escape), Char(keycode::ctrlC)}},
        ArrivalCase{"EscThenEscWithinTimeoutIsAltEsc", {{"\x1b", 0ms}, {"\x1b", 20ms}}, {}},
        ArrivalCase{"EscThenEscAfterTimeoutAreTwoEscs",
                    {{"\x1b", 0ms}, {"\x1b", 30ms}},
                    {Char(keycode::escape), Char(keycode::escape)}},
        ArrivalCase{"AltUpAsEscTwiceSplitWithinTimeout",
                    {{"\x1b", 0ms}, {"\x1b", 5ms}, {"[A", 10ms}},
                    {Ext(up)}},
        ArrivalCase{"AltEscThenBracketAfterTimeout",
                    {{"\x1b\x1b", 0ms}, {"[A", 30ms}},
                    {Char('['), Char('A')}},
        ArrivalCase{"UnfinishedCharacterIsRefusedAtItsDeadline",
                    {{"\xe2\x94", 0ms}, {"x", 40ms}},
                    {reject, Char('x')}},
        ArrivalCase{"IncompleteSequenceIsDroppedAtItsDeadline",
                    {{"\x1b[1;", 0ms}, {"x", 40ms}},
                    {Char('x')}},
        ArrivalCase{"StringLastsWhileItsBytesKeepComing",
                    {{"\x1b]0;", 0ms}, {"ti", 20ms}, {"tle\x07", 40ms}, {"x", 50ms}},
                    {Char('x')}},
        ArrivalCase{
            "UnendedStringIsDroppedAtItsDeadline", {{"\x1b]0;ti", 0ms}, {"x", 30ms}}, {Char('x')}},
        ArrivalCase{"EscPThenLetterWithinTimeoutIsAString", {{"\x1bP", 0ms}, {"x", 20ms}}, {}}),
    [](const testing::TestParamInfo<ArrivalCase>& param) { return std::string(param.param.name); });

// Follows one sequence, Esc and [, that is never finished, from its first byte to its deadline.
TEST(KeyDecoderTiming, DeadlineCountsFromTheEsc) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    // With nothing pending there is no time to wait for.
    EXPECT_FALSE(decoder.Deadline());
    decoder.Feed(Bytes("\x1b"), start, out);
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which must not
    // be empty.
    ASSERT_TRUE(decoder.Deadline());
    EXPECT_EQ(*decoder.Deadline(), start + 25ms);
    // A later byte of the same sequence does not move the deadline: [ arrives at 10 ms, and the
    // end stays at 25 ms, not 35 ms.
    decoder.Feed(Bytes("["), start + 10ms, out);
    EXPECT_EQ(*decoder.Deadline(), start + 25ms);
    // One millisecond early, Tick must leave the sequence alone, as its final byte could still
    // come.
    decoder.Tick(start + 24ms, out);
    EXPECT_TRUE(out.empty());
    decoder.Tick(start + 25ms, out);
    // The unfinished sequence is dropped whole: neither an Esc nor a [ comes out of it.
    EXPECT_TRUE(out.empty());
    // The drop also clears the deadline, so a caller that waits for it is not woken again for
    // nothing.
    EXPECT_FALSE(decoder.Deadline());
}

// Shows that the timeout given to the constructor is the one used. The gap of 60 ms lies between
// the default and the 100 ms set here; with 25 ms the result would be Esc, O and B.
TEST(KeyDecoderTiming, LongerTimeoutFromEscDelay) {
    KeyDecoder decoder{EscapeTimeoutFromEnvironment("100")};
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes("\x1b"), start, out);
    decoder.Feed(Bytes("OB"), start + 60ms, out);
    // No Tick is needed: the final byte B completes the sequence, so Feed gives the key at once.
    EXPECT_EQ(out, std::vector{Ext(scancode::down)});
}

// Reset drops a half-read sequence without giving any key for it.
TEST(KeyDecoderTiming, ResetForgetsAPendingEsc) {
    KeyDecoder decoder;
    std::vector<DecodedKey> out;
    const TimePoint start{};
    decoder.Feed(Bytes("\x1b["), start, out);
    decoder.Reset();
    // Only 1 ms has passed, so the timeout plays no part: without the Reset, this A would complete
    // "\x1b[A" and give the up arrow.
    decoder.Feed(Bytes("A"), start + 1ms, out);
    EXPECT_EQ(out, std::vector{Char('A')});
}

// Only a whole, non-negative number that fits is taken as milliseconds; other text gives the
// default of 25 ms. The null pointer is what getenv returns for a variable that is not set.
TEST(EscapeTimeout, ReadsEscDelayOrFallsBack) {
    EXPECT_EQ(EscapeTimeoutFromEnvironment(nullptr), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment(""), 25ms);
    // Zero is a valid setting, not a missing one, so it must not fall back to the default.
    EXPECT_EQ(EscapeTimeoutFromEnvironment("0"), 0ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("250"), 250ms);
    // The number at the front is not used on its own: the result is 25 ms, not 12 ms.
    EXPECT_EQ(EscapeTimeoutFromEnvironment("12ms"), 25ms);
    EXPECT_EQ(EscapeTimeoutFromEnvironment("-5"), 25ms);
    // A number too large is neither cut to the largest possible value nor wrapped round; it counts
    // as unreadable.
    EXPECT_EQ(EscapeTimeoutFromEnvironment("99999999999"), 25ms);
}

}  // namespace
}  // namespace noughts
