// SPDX-License-Identifier: GPL-2.0-or-later

// The speaker heard through a real sound server: the console's tone services drive the SDL
// speaker, whose sound goes through SDL's PulseAudio driver to a private server, and what its
// sink played comes back from the sink's monitor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/sdl_speaker.hpp"
#include "console/audio/tone_synth.hpp"
#include "console/console.hpp"
#include "console/platform.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/sound/tone_check.hpp"

namespace noughts {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// The console's sound on the real speaker and the steady clock, and nothing else: its sleeps
// are the kernel's, as the terminal's are.
class SpeakerPlatform final : public Platform {
public:
    explicit SpeakerPlatform(steady_clock::time_point epoch) : epoch_(epoch), speaker_(epoch) {}

    SdlSpeaker& Speaker() { return speaker_; }

    PitDuration Now() override { return FromNanoseconds(steady_clock::now() - epoch_); }
    TimeOfDay LocalTime() override { return {}; }
    void CollectInput(KeyQueue&) override {}
    std::optional<PitDuration> NextWake() override { return std::nullopt; }
    void Sleep(std::optional<Wake> wake) override {
        assert(wake);
        std::this_thread::sleep_until(epoch_ + ToNanosecondsCeil(wake->at));
    }
    void DiscardPendingKeys() override {}
    std::optional<ProgramEnd> EndRequest() override { return std::nullopt; }
    void EnterTextMode() override {}
    void Present(const ScreenModel&) override {}
    noughts::Speaker& Sound() override { return speaker_; }

private:
    steady_clock::time_point epoch_;
    SdlSpeaker speaker_;
};

// Sends this process's own SDL sound to the private server for the test's length.
class PulseSpeaker : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> settings = server_.ClientEnvironment();
        settings.emplace_back(testing::PulseServer::deepBufferSetting);
        for (const std::string& setting : settings) {
            const std::size_t equals = setting.find('=');
            const std::string name = setting.substr(0, equals);
            const char* before = std::getenv(name.c_str());
            saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
            ASSERT_EQ(setenv(name.c_str(), setting.c_str() + equals + 1, 1), 0);
        }
        recording_.emplace(server_);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    testing::PulseServer server_;
    std::optional<testing::MonitorRecording> recording_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PulseSpeaker, TheGamesPhrasesSoundAsQueued) {
    constexpr int repeats = 3;
    {
        SpeakerPlatform platform(steady_clock::now());
        // No conversion between the speaker and the sink, so the samples come back as rendered.
        ASSERT_EQ(platform.Speaker().WaitForDevice(10s), testing::PulseServer::sampleRateHz);
        Console console(platform);
        // As the game plays them: the computer's move, a win's sweep, a refused answer's
        // beep. Three times, so that a tone spoilt by a stalled output is told from a fault.
        for (int repeat = 0; repeat < repeats; ++repeat) {
            console.PlayTone(523, 0.1f);
            console.PlayTone(196, 0.5f);
            std::this_thread::sleep_for(300ms);
            for (int i = 1; i <= 32; ++i) {
                console.PlayTone(5 * i + 37, 0.5f);
                console.PlayTone(160 - 5 * i + 37, 0.5f);
            }
            std::this_thread::sleep_for(300ms);
            console.Beep();
            std::this_thread::sleep_for(600ms);
        }
        ASSERT_TRUE(platform.Speaker().WaitForQuietClose(10s));
    }
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s));
    const testing::Recording recording = recording_->Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);

    std::vector<std::vector<testing::ExpectedTone>> expected;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        expected.push_back(testing::ComputerMoveTones());
        expected.push_back(testing::WinSweepTones());
        expected.push_back({testing::AlertTone()});
    }
    EXPECT_TRUE(testing::TonesHeardAsQueued(phrases, expected, recording.sampleRateHz));
    // The phrases apart, as they were played.
    EXPECT_EQ(phrases.size(), 3u * repeats);
}

}  // namespace
}  // namespace noughts
