// SPDX-License-Identifier: GPL-2.0-or-later

// The window's sound, heard through a private PulseAudio server.
#include <gtest/gtest.h>

#include <chrono>

#include "console/audio/tone_synth.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

TEST(WindowSound, ACharacterThatCodePage437LacksSoundsTheAlertAndTypesNothing) {
    testing::PulseServer server;
    testing::MonitorRecording monitor(server);
    WindowSession::Options options;
    // As a player's window plays: no SDL driver chosen, so the speaker's own stream.
    options.environment =
        server.ClientEnvironment(server.SinkName(), testing::AudioClient::pulseStream);
    WindowSession session{options};
    ASSERT_TRUE(session.ExpectShown());
    // The euro sign came after the PC's character set.
    session.Type({{"EuroSign", std::nullopt}});
    ASSERT_TRUE(monitor.RecordFor(600ms, 10s)) << monitor.Account();
    EXPECT_TRUE(session.ExpectShown());

    const testing::Recording recording = monitor.Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    // One tone, the alert's; the shared check's allowance for a stalled output would pass
    // a single tone that never sounded.
    ASSERT_EQ(phrases.size(), 1u) << "no alert, or more than one sound";
    ASSERT_EQ(phrases[0].tones.size(), 1u);
    const testing::HeardTone& heard = phrases[0].tones[0];
    const testing::ExpectedTone alert = testing::AlertTone();
    EXPECT_EQ(heard.divisor, alert.divisor) << heard.FrequencyHz() << " Hz";
    EXPECT_NEAR(heard.LengthCounts(recording.sampleRateHz), static_cast<double>(alert.lengthCounts),
                0.02 * static_cast<double>(alert.lengthCounts));
}

}  // namespace
}  // namespace noughts::window_test
