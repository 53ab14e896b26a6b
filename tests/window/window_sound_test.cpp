// SPDX-License-Identifier: GPL-2.0-or-later

// The window's sound, heard through a private PulseAudio server.
#include <gtest/gtest.h>

#include <chrono>

#include "console/audio/tone_synth.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/sound/tone_check.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

TEST(WindowSound, ACharacterThatCodePage437LacksSoundsTheAlertAndTypesNothing) {
    testing::PulseServer server;
    testing::MonitorRecording monitor(server);
    WindowSession::Options options;
    options.environment = server.ClientEnvironment();
    options.environment.emplace_back(testing::PulseServer::deepBufferSetting);
    WindowSession session{options};
    ASSERT_TRUE(session.ExpectShown());
    // The euro sign came after the PC's character set.
    session.Type({{"EuroSign", std::nullopt}});
    ASSERT_TRUE(monitor.RecordFor(600ms, 10s));
    EXPECT_TRUE(session.ExpectShown());

    const testing::Recording recording = monitor.Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    EXPECT_TRUE(testing::TonesHeardAsQueued(phrases, {{testing::AlertTone()}},
                                            recording.sampleRateHz));
}

}  // namespace
}  // namespace noughts::window_test
