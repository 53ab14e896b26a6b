// SPDX-License-Identifier: GPL-2.0-or-later

// The real game, played in a terminal through to a win, heard through a private PulseAudio
// server: every tone of every computer move and of the win display comes back from the
// sink's monitor at its pitch and length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/kept_recording.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/sound/running_test.hpp"
#include "tests/sound/tone_check.hpp"

namespace noughts {
namespace {

using namespace std::chrono_literals;

// A private sound server and how the game plays to it.
struct SoundPath {
    const char* name;
    testing::ServerKind server = testing::ServerKind::pulseAudio;
    testing::AudioClient client = testing::AudioClient::pulseStream;
};

void PrintTo(const SoundPath& path, std::ostream* out) {
    *out << path.name;
}

class GameSound : public ::testing::TestWithParam<SoundPath> {};

TEST_P(GameSound, EveryToneOfAGameThroughToAWinIsHeardAsQueued) {
    testing::PulseServer server({"noughts"}, GetParam().server);
    testing::MonitorRecording monitor(server);
    const testing::AudioClient client = GetParam().client;
    std::vector<std::string> environment = server.ClientEnvironment(server.SinkName(), client);
    if (client != testing::AudioClient::pulseStream) {
        environment.emplace_back(testing::PulseServer::deepBufferSetting);
    }
    // The sanitizer build's leak suppressions reach the game too.
    if (const char* leakOptions = std::getenv("LSAN_OPTIONS")) {
        environment.push_back(std::string("LSAN_OPTIONS=") + leakOptions);
    }
    // Without SDL_AUDIODRIVER the game chooses its own stream where a pulse server answers.
    e2e::GamePane pane(e2e::GamePane::Options{80, 25, environment, {"SDL_AUDIODRIVER"}});
    ASSERT_TRUE(pane.WaitFor(e2e::ShowsStrengthPrompt, "the strength prompt"));
    if (client == testing::AudioClient::pulseStream) {
        // The game's own stream, the one made at the start, and not SDL's.
        const std::string streams = server.SinkInputs();
        EXPECT_NE(streams.find("media.name = \"Speaker\""), std::string::npos) << streams;
        if (server.Kind() == testing::ServerKind::pipeWire) {
            // Blocks of 10.7 ms for the graph, not the 5.3 ms that a busy machine breaks.
            EXPECT_NE(streams.find("node.latency = \"512/48000\""), std::string::npos) << streams;
        }
    }
    pane.Answer("1");

    // What the game queues: two tones for every move of the computer, and the sweep of a win.
    // Weak play loses to the lowest free square nearly every time; a draw has no sweep.
    std::vector<std::vector<testing::ExpectedTone>> expected;
    bool won = false;
    for (int game = 0; game < 20 && !won; ++game) {
        const auto played = e2e::PlayGame(pane, '1');
        ASSERT_TRUE(played);
        for (int move = 0; move < e2e::Count(played->board, 'o'); ++move) {
            expected.push_back(testing::ComputerMoveTones());
        }
        won = played->result != e2e::Result::draw;
        if (won) {
            expected.push_back(testing::WinSweepTones());
        } else {
            pane.Press({"Space"});
        }
    }
    ASSERT_TRUE(won) << "twenty draws in a row";
    // The prompt comes while the sweep's last tone still sounds, and leaving would cut it off.
    ASSERT_TRUE(monitor.RecordFor(300ms, 10s)) << monitor.Account();
    pane.Press({"Escape"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);

    ASSERT_TRUE(monitor.RecordFor(300ms, 10s)) << monitor.Account();
    const testing::Recording recording = monitor.Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    const ::testing::AssertionResult heard =
        testing::TonesHeardAsQueued(phrases, expected, recording.sampleRateHz);
    EXPECT_TRUE(heard) << testing::KeepRecording(testing::RunningTestName(), recording, phrases,
                                                 toneAmplitude);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GameSound,
    ::testing::Values(SoundPath{"StreamOnPulseAudio", testing::ServerKind::pulseAudio,
                                testing::AudioClient::pulseStream},
                      SoundPath{"StreamOnPipeWire", testing::ServerKind::pipeWire,
                                testing::AudioClient::pulseStream},
                      SoundPath{"SdlOnPulseAudio", testing::ServerKind::pulseAudio,
                                testing::AudioClient::sdlPulseAudio},
                      SoundPath{"SdlOnPipeWirePulse", testing::ServerKind::pipeWire,
                                testing::AudioClient::sdlPulseAudio},
                      SoundPath{"SdlOnPipeWireNative", testing::ServerKind::pipeWire,
                                testing::AudioClient::sdlPipeWire}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts
