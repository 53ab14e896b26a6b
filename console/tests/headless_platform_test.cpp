// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/headless/headless_platform.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"

namespace noughts {
namespace {

// Checks the scripted platform that the console tests stand on: its clock, its keys and its copy
// of the screen. Keys wait in the script until the clock reaches their time; collecting input then
// moves them to the queue, which is emptied here into a string. Sleeping moves the clock to the
// next key or to the wake time, whichever comes first.
std::string Drain(HeadlessPlatform& platform, KeyQueue& keys) {
    platform.CollectInput(keys);
    std::string codes;
    while (const auto key = keys.Pop()) {
        codes.push_back(static_cast<char>(key->code));
    }
    return codes;
}

// The keys are scripted out of time order on purpose. The wake at 40 comes before the key at 50
// and ends the sleep empty-handed; the wake at 100 comes after it, so that sleep ends at 50.
TEST(HeadlessPlatform, ScheduledKeysArriveInTimeOrderAndTypedOrder) {
    HeadlessPlatform platform;
    KeyQueue keys;
    platform.TypeAt(PitDuration{50}, "cd");
    platform.Type("ab");
    platform.TypeAt(PitDuration{20}, "x");
    EXPECT_EQ(Drain(platform, keys), "ab");
    platform.Sleep(std::nullopt);
    EXPECT_EQ(platform.Now(), PitDuration{20});
    EXPECT_EQ(Drain(platform, keys), "x");
    platform.Sleep(Wake{PitDuration{40}, true});  // no key before the wake
    EXPECT_EQ(platform.Now(), PitDuration{40});
    EXPECT_EQ(Drain(platform, keys), "");
    platform.Sleep(Wake{PitDuration{100}, true});
    EXPECT_EQ(platform.Now(), PitDuration{50});
    EXPECT_EQ(Drain(platform, keys), "cd");
    EXPECT_THROW(platform.Sleep(std::nullopt), HeadlessScriptEnded);
}

// The key at 10 arrives during the wait and must not be lost.
TEST(HeadlessPlatform, AConsoleWaitForADeadlineEndsThereWithTheKeysTypedMeanwhile) {
    HeadlessPlatform platform;
    Console console{platform};
    platform.TypeAt(PitDuration{10}, "k");
    console.PlayTone(523, 0.5f);
    console.PlayTone(523, 0.5f);  // waits for the first tone's end
    EXPECT_EQ(platform.Now(), platform.Tones().front().End());
    EXPECT_EQ(console.PollKey(), "k");
}

// The four keys left are those of "kept", whose time has not come yet.
TEST(HeadlessPlatform, DiscardDropsOnlyKeysAlreadyTyped) {
    HeadlessPlatform platform;
    KeyQueue keys;
    platform.Type("gone");
    platform.TypeAt(PitDuration{5}, "kept");
    platform.DiscardPendingKeys();
    EXPECT_EQ(platform.KeysLeft(), 4u);
    platform.Advance(PitDuration{5});
    EXPECT_EQ(Drain(platform, keys), "kept");
}

// The loop never waits, so the platform has to move the clock on by itself, and has to throw when
// no key is left, or the loop would hang.
TEST(HeadlessPlatform, PollingLoopReachesLaterKeysAndThenEnds) {
    HeadlessPlatform platform;
    Console console{platform};
    platform.TypeAt(clockTick, "z");
    Text key;
    while (key.empty()) {
        key = console.PollKey();
    }
    EXPECT_EQ(key, "z");
    EXPECT_EQ(platform.Now(), clockTick);
    EXPECT_THROW(
        for (;;) { console.PollKey(); }, HeadlessScriptEnded);
}

TEST(HeadlessPlatform, PresentKeepsACopyOfTheScreen) {
    HeadlessPlatform platform;
    Console console{platform};
    console.SetUpScreen();
    console.WriteText("a", false);
    const int presents = platform.PresentCount();
    EXPECT_EQ(platform.Screen().At(1, 1).code, 'a');
    EXPECT_GE(presents, 2);
}

}  // namespace
}  // namespace noughts
