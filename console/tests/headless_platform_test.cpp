// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/headless/headless_platform.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"

namespace noughts {
namespace {

std::string Drain(HeadlessPlatform& platform, KeyQueue& keys) {
    platform.CollectKeys(keys);
    std::string codes;
    while (const auto key = keys.Pop()) {
        codes.push_back(static_cast<char>(key->code));
    }
    return codes;
}

TEST(HeadlessPlatform, ScheduledKeysArriveInTimeOrderAndTypedOrder) {
    HeadlessPlatform platform;
    KeyQueue keys;
    platform.TypeAt(PitDuration{50}, "cd");
    platform.Type("ab");
    platform.TypeAt(PitDuration{20}, "x");
    EXPECT_EQ(Drain(platform, keys), "ab");
    platform.Wait(keys, std::nullopt, true);
    EXPECT_EQ(platform.Now(), PitDuration{20});
    EXPECT_EQ(Drain(platform, keys), "x");
    platform.Wait(keys, PitDuration{40}, true);  // no key before the deadline
    EXPECT_EQ(platform.Now(), PitDuration{40});
    EXPECT_TRUE(keys.Empty());
    platform.Wait(keys, PitDuration{100}, true);
    EXPECT_EQ(platform.Now(), PitDuration{50});
    EXPECT_EQ(Drain(platform, keys), "cd");
    EXPECT_THROW(platform.Wait(keys, std::nullopt, true), HeadlessScriptEnded);
}

TEST(HeadlessPlatform, WaitWithoutKeyJumpsToTheDeadlineAndCollects) {
    HeadlessPlatform platform;
    KeyQueue keys;
    platform.TypeAt(PitDuration{10}, "k");
    platform.Wait(keys, PitDuration{30}, false);
    EXPECT_EQ(platform.Now(), PitDuration{30});
    EXPECT_EQ(keys.Size(), 1u);
}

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
