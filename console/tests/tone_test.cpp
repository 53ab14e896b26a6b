// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/tone_timeline.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "console/tests/console_fixture.hpp"

namespace noughts {
namespace {

// Checks the arithmetic of tones and then their timing on the console. Durations become units and
// then player periods, frequencies become timer divisors, and PlayTone lines the tones up on the
// headless platform's clock, which moves only by waits and by Advance. A tone asked for while
// another sounds waits for its end and starts exactly there, so most checks compare one tone's
// start with the end of the one before.
TEST(PitTime, ConversionsFromNanosecondsRoundDownOrUp) {
    using std::chrono::nanoseconds;
    // 1193180 counts a second: one count is 838.095... ns.
    struct Case {
        nanoseconds ns;
        std::int64_t down;
        std::int64_t up;
    };
    // 838 ns is just short of one count, so it gives 0 or 1; 839 ns is just past it and gives 1 or
    // 2. A whole second is an exact number of counts, where both directions must agree.
    for (const Case& c : {Case{nanoseconds{0}, 0, 0}, Case{nanoseconds{1}, 0, 1},
                          Case{nanoseconds{838}, 0, 1}, Case{nanoseconds{839}, 1, 2},
                          Case{nanoseconds{1'000'000'000}, 1193180, 1193180}}) {
        EXPECT_EQ(FromNanoseconds(c.ns), PitDuration{c.down}) << c.ns.count();
        EXPECT_EQ(FromNanosecondsCeil(c.ns), PitDuration{c.up}) << c.ns.count();
        // A wake at the count rounded up never comes before the moment.
        EXPECT_GE(ToNanosecondsCeil(FromNanosecondsCeil(c.ns)), c.ns) << c.ns.count();
    }
}

// One row of the table: a duration in clock ticks, the units it becomes, and the player periods
// these units last.
struct ToneLengthCase {
    float durationTicks = 0.0f;
    int units = 0;
    std::int64_t periods = 0;
};

class ToneLengths : public testing::TestWithParam<ToneLengthCase> {};

TEST_P(ToneLengths, DurationToPlayerPeriods) {
    const ToneLengthCase& c = GetParam();
    EXPECT_EQ(ToneTimeline::UnitsFor(c.durationTicks), c.units);
    EXPECT_EQ(ToneTimeline::LengthFor(c.units), playerPeriod * c.periods);
}

// The steps are coarse: 0.02 ticks give no unit, 0.023 already one. Periods are one and a half
// times the units, rounded down, so 11 units last 16 periods and 1 unit lasts 1. Negative
// durations count as zero, and both values stop at 65535.
INSTANTIATE_TEST_SUITE_P(Table, ToneLengths,
                         testing::Values(ToneLengthCase{0.1f, 2, 3}, ToneLengthCase{0.5f, 11, 16},
                                         ToneLengthCase{1.0f, 22, 33}, ToneLengthCase{0.02f, 0, 0},
                                         ToneLengthCase{0.023f, 1, 1}, ToneLengthCase{-1.0f, 0, 0},
                                         ToneLengthCase{3000.0f, 65535, 65535},
                                         ToneLengthCase{65535.0f, 65535, 65535}));

// Half a tick is 11 units or 16 periods, so a clock tick is 32 periods. A duration of 1.0 gives 33
// periods and is therefore not the same as two halves.
TEST(ToneTimeline, HalfATickIsExactlyHalfAClockTick) {
    EXPECT_EQ(ToneTimeline::LengthFor(ToneTimeline::UnitsFor(0.5f)) * 2, clockTick);
}

// The quotient is cut off, not rounded: 1193180 / 196 is 6087.65 and gives 6087. The smaller
// divisor makes the tone sound slightly higher than asked, 523.1 Hz for 523.
TEST(ToneTimeline, DivisorIsTheWholePartOfTheTimerClockOverTheFrequency) {
    EXPECT_EQ(ToneTimeline::DivisorFor(523), 2281);
    EXPECT_EQ(ToneTimeline::DivisorFor(196), 6087);
    EXPECT_EQ(ToneTimeline::DivisorFor(37), 32248);
    EXPECT_EQ(ToneTimeline::DivisorFor(32767), 36);
    const Tone tone{PitDuration{0}, PitDuration{0}, 2281};
    EXPECT_NEAR(tone.FrequencyHz(), 523.1, 0.05);
}

using ConsoleTones = ConsoleTest;

TEST_F(ConsoleTones, FirstToneStartsAtOnceAndReturnsAtOnce) {
    platform.Advance(PitDuration{1000});
    console.PlayTone(523, 0.1f);
    EXPECT_EQ(platform.Now(), PitDuration{1000});
    ASSERT_EQ(platform.Tones().size(), 1u);
    EXPECT_EQ(platform.Tones()[0], (Tone{PitDuration{1000}, playerPeriod * 3, 2281}));
}

// The second call returns when its own tone begins, not when it ends, so the clock stands at three
// periods while the 196 Hz tone has 16 still to go.
TEST_F(ConsoleTones, SecondToneWaitsForTheFirstAndFollowsWithoutGap) {
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
    ASSERT_EQ(platform.Tones().size(), 2u);
    const Tone& first = platform.Tones()[0];
    const Tone& second = platform.Tones()[1];
    EXPECT_EQ(platform.Now(), first.End());  // about 5.15 ms after the first call
    EXPECT_EQ(second.start, first.End());
    EXPECT_EQ(second.length, playerPeriod * 16);
    EXPECT_EQ(second.divisor, 6087);
    EXPECT_LT(platform.Now(), second.End());  // the program goes on while it sounds
}

// Each start must come from the end of the tone before and not from the time of the call;
// otherwise the 100 counts spent between the calls would add up over the 64 tones.
TEST_F(ConsoleTones, SixtyFourTonesRunBackToBackWithoutDrift) {
    for (int i = 0; i < 64; ++i) {
        console.PlayTone(1000 + 10 * i, 0.5f);
        platform.Advance(PitDuration{100});  // the writes between the tones take some time
    }
    const auto& tones = platform.Tones();
    ASSERT_EQ(tones.size(), 64u);
    for (std::size_t i = 1; i < tones.size(); ++i) {
        ASSERT_EQ(tones[i].start, tones[i - 1].End());
    }
    EXPECT_EQ(tones.back().End(), clockTick * 32);  // 64 half ticks, about 1.76 s
}

TEST_F(ConsoleTones, EveryToneReachesThePlatformWhileTheOneBeforeStillSounds) {
    // The sound output has each tone before it is due, however late the program wakes from
    // its wait: the pair of a computer's move, then a sweep with writes between its tones.
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
    // Three ticks outlast the half-tick tone, so the sweep begins after a silence.
    platform.Advance(clockTick * 3);
    for (int i = 0; i < 8; ++i) {
        console.PlayTone(1000 + 10 * i, 0.5f);
        platform.Advance(PitDuration{100});
    }
    const auto& tones = platform.Tones();
    const auto& handovers = platform.ToneHandovers();
    ASSERT_EQ(tones.size(), 10u);
    ASSERT_EQ(handovers.size(), 10u);
    EXPECT_EQ(handovers[1], PitDuration{0});  // the 523 Hz tone has only begun
    // Tone 0 has none before it and tone 2 follows the silence, so neither can join on to an
    // earlier end.
    for (const std::size_t i : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
        EXPECT_LT(handovers[i], tones[i - 1].End()) << "tone " << i;
        EXPECT_EQ(tones[i].start, tones[i - 1].End()) << "tone " << i;
    }
}

// A call up to two player periods after the end still counts as on time. The first tone ends at 16
// periods: a call at 18 gets a start of 16, and one count later the tone starts at the moment of
// the call.
TEST_F(ConsoleTones, ToneAskedForJustAfterTheEndStillFollowsWithoutGap) {
    // A real program wakes a little after the deadline of its wait; the sound must not move.
    struct Case {
        PitDuration lateBy;
        bool backToBack;
    };
    for (const Case c :
         {Case{PitDuration{1}, true}, Case{playerPeriod, true}, Case{playerPeriod * 2, true},
          Case{playerPeriod * 2 + PitDuration{1}, false}}) {
        HeadlessPlatform late;
        Console lateConsole{late};
        lateConsole.PlayTone(523, 0.5f);
        // A copy, so that it still describes the first tone once the next call has added another.
        const Tone first = late.Tones().back();
        // Moves the clock to the given distance behind the end of the first tone, wherever
        // PlayTone left it.
        late.Advance(first.End() - late.Now() + c.lateBy);
        lateConsole.PlayTone(196, 0.5f);
        const Tone second = late.Tones().back();
        EXPECT_EQ(second.start, c.backToBack ? first.End() : late.Now()) << c.lateBy.count();
    }
}

// The first tone ends after 3 of the tick's 32 periods. That gap is far beyond the two periods of
// grace, so the start is not moved back.
TEST_F(ConsoleTones, ToneAfterSilenceStartsWhenCalled) {
    console.PlayTone(523, 0.1f);
    platform.Advance(clockTick);
    console.PlayTone(196, 0.1f);
    EXPECT_EQ(platform.Tones()[1].start, clockTick);
}

// 0.01 ticks round to zero units; the call neither sounds nor waits.
TEST_F(ConsoleTones, TooShortToneIsNotPlayed) {
    console.PlayTone(523, 0.01f);
    EXPECT_TRUE(platform.Tones().empty());
    EXPECT_EQ(platform.Now(), PitDuration{0});
}

// The stopped tone would have lasted 16 periods. The next one starts at 0, which shows that its
// planned end was forgotten; it has index 1 because the platform's list keeps the stopped tone.
TEST_F(ConsoleTones, ZeroDurationStopsTheSoundAndEmptiesTheQueue) {
    console.PlayTone(523, 0.5f);
    console.PlayTone(523, 0.0f);
    EXPECT_EQ(platform.ToneStops().size(), 1u);
    console.PlayTone(196, 0.5f);
    EXPECT_EQ(platform.Tones()[1].start, PitDuration{0});
}

// The second PlayTone returns while its tone sounds, so Beep itself has to wait, here until 3 + 16
// = 19 periods.
TEST_F(ConsoleTones, BeepSoundsOnlyAfterTheToneHasEnded) {
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
    console.Beep();
    ASSERT_EQ(platform.Alerts().size(), 1u);
    EXPECT_EQ(platform.Alerts()[0], platform.Tones()[1].End());
}

TEST_F(ConsoleTones, BeepWhenIdleSoundsAtOnce) {
    platform.Advance(PitDuration{77});
    console.Beep();
    ASSERT_EQ(platform.Alerts().size(), 1u);
    EXPECT_EQ(platform.Alerts()[0], PitDuration{77});
}

// Only the second call has something to wait for, and it makes a single wait up to the end of the
// first tone instead of many short ones.
TEST_F(ConsoleTones, WaitsBlockInTheKernelWithDeadlines) {
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
    ASSERT_EQ(platform.TimedWaits().size(), 1u);
    EXPECT_EQ(platform.TimedWaits()[0].until, playerPeriod * 3);
}

// The key arrives at count 100, inside the second call's wait, which must leave it for the program
// to read.
TEST_F(ConsoleTones, KeysTypedDuringAToneWaitStayQueued) {
    platform.TypeAt(PitDuration{100}, "a");
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
    EXPECT_EQ(console.PollKey(), "a");
}

// QueuePhrase gives for each tone the moment at which PlayTone would have returned for it:
// played in turn on a second console, the same tones show those moments.
TEST_F(ConsoleTones, PhraseStartsAreTheMomentsPlayToneWouldHaveReturnedAt) {
    using PhraseTone = Console::PhraseTone;
    const std::vector<std::vector<PhraseTone>> phrases = {
        {{300, 0.5f}, {200, 0.5f}, {250, 0.1f}},
        // Too short to sound: PlayTone returns at once, where the tone before it returned.
        {{300, 0.5f}, {440, 0.01f}, {200, 0.5f}},
        {{440, 0.01f}, {300, 0.5f}},
        {{300, 0.5f}, {440, 0.01f}, {441, 0.01f}},
    };
    for (const auto& phrase : phrases) {
        HeadlessPlatform queuedPlatform;
        Console queued{queuedPlatform};
        HeadlessPlatform playedPlatform;
        Console played{playedPlatform};
        // A tone that still sounds when the phrase comes.
        for (Console* each : {&queued, &played}) {
            // Gives the phrase something to wait for: its first audible tone can start only after
            // three periods.
            each->PlayTone(523, 0.1f);
        }
        // For the first phrase the moments are 3, 19 and 35 periods. In the second, the short tone
        // shares the 3 of the tone before it, and in the third, a short tone at the front gets 0.
        const std::vector<PitDuration> starts = queued.QueuePhrase(phrase);
        std::vector<PitDuration> returns;
        for (const PhraseTone& tone : phrase) {
            played.PlayTone(tone.frequencyHz, tone.durationTicks);
            returns.push_back(playedPlatform.Now());
        }
        EXPECT_EQ(starts, returns) << phrase.size() << " tones";
        EXPECT_EQ(queuedPlatform.Tones(), playedPlatform.Tones());
    }
}

// Callers can still match starts to tones after the end: there is one for each, the too short tone
// included, and all are the present moment.
TEST_F(ConsoleTones, APhraseAfterTheEndGivesAStartForEachToneAndSoundsNothing) {
    platform.Advance(PitDuration{500});
    console.EndProgram();
    const Console::PhraseTone phrase[] = {{300, 0.5f}, {200, 0.5f}, {440, 0.01f}};
    EXPECT_EQ(console.QueuePhrase(phrase), std::vector<PitDuration>(3, PitDuration{500}));
    EXPECT_TRUE(platform.Tones().empty());
}

}  // namespace
}  // namespace noughts
