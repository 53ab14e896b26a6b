// SPDX-License-Identifier: GPL-2.0-or-later

// The speakers heard through a real sound server: the console's tone services drive the
// speaker's own stream or the SDL speaker, whose sound goes to a private server, and what its
// sink played comes back from the sink's monitor.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "console/audio/pulse_speaker.hpp"
#include "console/audio/sdl_speaker.hpp"
#include "console/audio/tone_synth.hpp"
#include "console/console.hpp"
#include "console/platform.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/kept_recording.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/sound/running_test.hpp"
#include "tests/sound/tone_check.hpp"
#include "tests/support/child_process.hpp"

namespace noughts {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// How a client plays, and a private sound server of a kind.
struct SoundPath {
    const char* name;
    testing::ServerKind server = testing::ServerKind::pulseAudio;
    testing::AudioClient client = testing::AudioClient::pulseStream;
};

// The speaker that a client of `path` plays through, with the waits of each kind.
class TestSpeaker {
public:
    TestSpeaker(const SoundPath& path, steady_clock::time_point epoch) {
        if (path.client == testing::AudioClient::pulseStream) {
            stream_.emplace(epoch);
        } else {
            sdl_.emplace(epoch);
        }
    }
    Speaker& Output() { return stream_ ? static_cast<Speaker&>(*stream_) : *sdl_; }
    // The speaker's own stream, when the client plays through it.
    PulseSpeaker* Stream() { return stream_ ? &*stream_ : nullptr; }
    // The output's sample rate once it is ready, or 0.
    int WaitReady() { return stream_ ? stream_->WaitForStream(10s) : sdl_->WaitForDevice(10s); }
    // Whether the output has gone to rest after its quiet spell, with nothing left to sound.
    bool WaitQuiet() { return stream_ ? stream_->WaitForQuiet(10s) : sdl_->WaitForQuietClose(10s); }

private:
    std::optional<PulseSpeaker> stream_;
    std::optional<SdlSpeaker> sdl_;
};

// The console's sound on a real speaker and the steady clock, and nothing else: its sleeps
// are the kernel's, as the terminal's are.
class SpeakerPlatform final : public Platform {
public:
    SpeakerPlatform(const SoundPath& path, steady_clock::time_point epoch)
        : epoch_(epoch), speaker_(path, epoch) {}

    TestSpeaker& Speaker() { return speaker_; }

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
    noughts::Speaker& Sound() override { return speaker_.Output(); }

private:
    steady_clock::time_point epoch_;
    TestSpeaker speaker_;
};

void PrintTo(const SoundPath& path, std::ostream* out) {
    *out << path.name;
}

const auto soundPaths = ::testing::Values(
    SoundPath{"StreamOnPulseAudio", testing::ServerKind::pulseAudio,
              testing::AudioClient::pulseStream},
    SoundPath{"StreamOnPipeWire", testing::ServerKind::pipeWire, testing::AudioClient::pulseStream},
    SoundPath{"SdlOnPulseAudio", testing::ServerKind::pulseAudio,
              testing::AudioClient::sdlPulseAudio},
    SoundPath{"SdlOnPipeWirePulse", testing::ServerKind::pipeWire,
              testing::AudioClient::sdlPulseAudio},
    SoundPath{"SdlOnPipeWireNative", testing::ServerKind::pipeWire,
              testing::AudioClient::sdlPipeWire});

// Sends this process's own sound to the private server for the test's length.
class SpeakerOnServer : public ::testing::Test {
protected:
    explicit SpeakerOnServer(const SoundPath& path)
        : path_(path), server_({"noughts"}, path.server) {}

    void SetUp() override {
        std::vector<std::string> settings =
            server_.ClientEnvironment(server_.SinkName(), path_.client);
        if (path_.client != testing::AudioClient::pulseStream) {
            settings.emplace_back(testing::PulseServer::deepBufferSetting);
        }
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

    SoundPath path_;
    testing::PulseServer server_;
    std::optional<testing::MonitorRecording> recording_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SpeakerSound : public SpeakerOnServer, public ::testing::WithParamInterface<SoundPath> {
protected:
    SpeakerSound() : SpeakerOnServer(GetParam()) {}
};

// Whether `recording` holds the phrases `expected`, each apart from the others, every tone as
// queued (with `nothingElse`, no tone more); when not, the recording is kept and the message
// says where.
::testing::AssertionResult HeardAsQueued(
    const testing::Recording& recording,
    const std::vector<std::vector<testing::ExpectedTone>>& expected, bool nothingElse = false) {
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    ::testing::AssertionResult heard =
        testing::TonesHeardAsQueued(phrases, expected, recording.sampleRateHz);
    if (heard && phrases.size() != expected.size()) {
        heard = ::testing::AssertionFailure()
                << phrases.size() << " phrases heard of " << expected.size();
    }
    if (heard && nothingElse) {
        for (std::size_t p = 0; p < phrases.size(); ++p) {
            if (phrases[p].tones.size() != expected[p].size()) {
                heard = ::testing::AssertionFailure()
                        << "phrase " << p << ": " << phrases[p].tones.size() << " tones heard of "
                        << expected[p].size() << " queued: " << heard.message();
                break;
            }
        }
    }
    if (!heard) {
        heard << "; "
              << testing::KeepRecording(testing::RunningTestName(), recording, phrases,
                                        toneAmplitude);
    }
    return heard;
}

void PlayComputerMove(Console& console) {
    console.PlayTone(523, 0.1f);
    console.PlayTone(196, 0.5f);
}

// As the game hands a win's sweep over: all at once; and it goes on once the last tone starts.
std::vector<PitDuration> QueueWinSweep(Console& console) {
    std::vector<Console::PhraseTone> sweep;
    for (int i = 1; i <= 32; ++i) {
        sweep.push_back({5 * i + 37, 0.5f});
        sweep.push_back({160 - 5 * i + 37, 0.5f});
    }
    return console.QueuePhrase(sweep);
}

void PlayWinSweep(Console& console) {
    const std::vector<PitDuration> starts = QueueWinSweep(console);
    console.WaitUntil(starts.back());
}

TEST_P(SpeakerSound, TheGamesPhrasesSoundAsQueued) {
    constexpr int repeats = 3;
    {
        SpeakerPlatform platform(path_, steady_clock::now());
        // No conversion between the speaker and the sink, so the samples come back as rendered.
        ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
        Console console(platform);
        // As the game plays them: the computer's move, a win's sweep, a refused answer's
        // beep. Three times, so that a tone spoilt by a stalled output is told from a fault.
        // Real time passes between them: the phrases lie apart, as a game's do, each after
        // silence.
        for (int repeat = 0; repeat < repeats; ++repeat) {
            PlayComputerMove(console);
            std::this_thread::sleep_for(300ms);
            PlayWinSweep(console);
            std::this_thread::sleep_for(300ms);
            console.Beep();
            std::this_thread::sleep_for(600ms);
        }
        ASSERT_TRUE(platform.Speaker().WaitQuiet());
    }
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    std::vector<std::vector<testing::ExpectedTone>> expected;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        expected.push_back(testing::ComputerMoveTones());
        expected.push_back(testing::WinSweepTones());
        expected.push_back({testing::AlertTone()});
    }
    // The phrases apart, as they were played.
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(), expected));
}

INSTANTIATE_TEST_SUITE_P(Paths, SpeakerSound, soundPaths,
                         [](const auto& param) { return std::string(param.param.name); });

class StreamSpeaker : public SpeakerOnServer, public ::testing::WithParamInterface<SoundPath> {
protected:
    StreamSpeaker() : SpeakerOnServer(GetParam()) {}

    // Kills the server, as a crash would, and waits until the stream has found it gone.
    void KillServerAndWaitUntilGone(PulseSpeaker& stream) {
        recording_.reset();
        server_.Kill();
        ASSERT_TRUE(stream.WaitForServerGone(10s));
    }
};

// A phrase handed over whole goes to the server whole at once, so that nothing of the program
// or its threads has to wake in time for any tone of it: also when it is handed over before
// the stream is ready (as the first sound of the game, or after the server was away), and
// waits for it.
TEST_P(StreamSpeaker, WritesAPhraseHandedOverWholeAtOnce) {
    for (const bool waitFirst : {true, false}) {
        SCOPED_TRACE(waitFirst ? "to a ready stream" : "before the stream is ready");
        SpeakerPlatform platform(path_, steady_clock::now());
        if (waitFirst) {
            ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
        }
        Console console(platform);
        const PitDuration lastStart = QueueWinSweep(console).back();
        ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
        // The last tone lasts half a tick; the end is counted in whole samples.
        EXPECT_GE(platform.Speaker().Stream()->WrittenUntil(),
                  lastStart + clockTick / 2 - PitDuration{pitFrequencyHz / 1000});
    }
}

// The server stalls part of the way into a sweep handed over whole, and goes on after the
// sweep's time has passed: what it still held of the sweep never sounds, also not in place of
// the next phrase once the stream has been corked and is uncorked for it.
TEST_P(StreamSpeaker, APhraseAfterAStalledServerSoundsAlone) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    const std::vector<PitDuration> starts = QueueWinSweep(console);
    // A third of the way in: 0.6 s of the sweep's 1.8 s.
    console.WaitUntil(starts[starts.size() / 3]);
    recording_.reset();
    server_.Pause();
    // Real time must pass: the server stays stopped until well after the sweep would have
    // ended and the stream has been corked, as a machine that stalled it for 3 s keeps it.
    std::this_thread::sleep_for(3s);
    server_.Resume();
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    recording_.emplace(server_);
    PlayComputerMove(console);
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(), {testing::ComputerMoveTones()}, true));
}

// The streams playing into the server (`pactl list sink-inputs`), or nothing when it gives
// no answer: an empty listing is one that the server gave.
std::optional<std::string> ListedSinkInputs(const testing::PulseServer& server) {
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(server.ClientEnvironment());
    options.output = test::Stream::file;
    options.outputFile = ::testing::TempDir() + "sink-inputs-" + std::to_string(getpid());
    test::ChildProcess pactl({"pactl", "--server=" + server.Address(), "list", "sink-inputs"},
                             options);
    if (pactl.WaitEnd(10s) != 0) {
        return std::nullopt;
    }
    return pactl.Output();
}

// After every quiet spell the stream ends, so that the server has nothing of the game's to
// serve while it waits: also after the second, once a sound has opened a new one. The phrase
// on the new stream sounds as queued from its first sample.
TEST_P(StreamSpeaker, EndsTheStreamAfterEveryQuietSpell) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    for (const int spell : {1, 2}) {
        SCOPED_TRACE(spell);
        PlayComputerMove(console);
        ASSERT_TRUE(platform.Speaker().WaitQuiet());
        const std::optional<std::string> streams = ListedSinkInputs(server_);
        ASSERT_TRUE(streams) << "the server gave no listing";
        EXPECT_EQ(streams->find("Sink Input #"), std::string::npos) << *streams;
    }
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(),
                              {testing::ComputerMoveTones(), testing::ComputerMoveTones()}, true));
}

// After a quiet spell, Prepare (a key typed) opens a new stream ahead of the sound that
// follows the key, which then sounds as queued.
TEST_P(StreamSpeaker, PrepareOpensTheStreamAgainAheadOfTheSound) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    platform.Sound().Prepare();
    ASSERT_TRUE(platform.Speaker().Stream()->WaitForStreamsMade(2, 10s));
    PlayComputerMove(console);
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(), {testing::ComputerMoveTones()}, true));
}

// The server plays what the stream is given from its first sample on, not after a prebuffer
// of its own choosing: a phrase shorter than the server's default (its target length) would
// otherwise wait for the next one, and the start of every phrase after silence for the
// prebuffer to fill.
TEST_P(StreamSpeaker, PlaysFromTheFirstSampleWritten) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    EXPECT_EQ(platform.Speaker().Stream()->PrebufferFrames(), 1);
}

// While the server is away, sounds try it again at a pace: a sweep handed over whole does not
// connect once for each of its tones.
TEST_P(StreamSpeaker, TriesAnAbsentServerAtAPace) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    PulseSpeaker& stream = *platform.Speaker().Stream();
    ASSERT_NO_FATAL_FAILURE(KillServerAndWaitUntilGone(stream));
    const int before = stream.ConnectionAttempts();
    QueueWinSweep(console);
    // The first tone may find the last try long enough ago; the 63 after it do not.
    EXPECT_LE(stream.ConnectionAttempts() - before, 1);
}

// A sound asked for while the server is away comes once a new server takes the socket, with
// nothing more asked of the speaker: it keeps trying by itself while the sound waits.
TEST_P(StreamSpeaker, ASoundThatWaitedComesOnceTheServerIsBack) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    PulseSpeaker& stream = *platform.Speaker().Stream();
    // Asked for once the speaker knows: a sound handed over before it has found the server
    // gone is written to the lost stream and lost with it.
    ASSERT_NO_FATAL_FAILURE(KillServerAndWaitUntilGone(stream));
    // Long enough to last until the new server runs: a sound over by then is dropped.
    constexpr float lengthTicks = 60.0f;
    console.PlayTone(196, lengthTicks);
    server_.Restart();
    recording_.emplace(server_);
    ASSERT_TRUE(stream.WaitForStreamsMade(2, 20s))
        << stream.ConnectionAttempts() << " connection attempts; the server's logs:\n"
        << server_.Log();
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    // Whether it comes, not how much of it: the recording starts when the stream may already
    // play.
    const testing::Recording recording = recording_->Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    const auto heard = [&phrases] {
        return phrases.size() == 1 && !phrases.front().tones.empty() &&
               std::abs(phrases.front().tones.front().divisor - pitFrequencyHz / 196) <= 1;
    };
    EXPECT_TRUE(heard()) << testing::KeepRecording(testing::RunningTestName(), recording, phrases,
                                                   toneAmplitude);
}

// A sound that was over, and more, by the time the stream opened is dropped, not played late.
TEST_P(StreamSpeaker, DropsWhatWentStaleWhileTheStreamOpened) {
    server_.Pause();
    SpeakerPlatform platform(path_, steady_clock::now());
    Console console(platform);
    PlayComputerMove(console);
    // Real time must pass: the server holds the opening up until the move is long over.
    std::this_thread::sleep_for(400ms);
    server_.Resume();
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    console.Beep();
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(), {{testing::AlertTone()}}, true));
}

// Stop silences the sweep at once, though it was handed to the server whole.
TEST_P(StreamSpeaker, StopSilencesASweepHandedOverWhole) {
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    const std::vector<PitDuration> starts = QueueWinSweep(console);
    constexpr std::size_t stoppedAt = 8;
    console.WaitUntil(starts[stoppedAt]);
    platform.Sound().Stop();
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    const testing::Recording recording = recording_->Snapshot();
    const std::vector<testing::HeardPhrase> phrases = testing::ReadPhrases(
        recording.samples, recording.sampleRateHz, toneAmplitude, 0.1 * recording.sampleRateHz);
    ASSERT_EQ(phrases.size(), 1u);
    // What the server had read ahead still sounds: a tone or two.
    EXPECT_LE(phrases.front().tones.size(), stoppedAt + 3)
        << testing::KeepRecording(testing::RunningTestName(), recording, phrases, toneAmplitude);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StreamSpeaker,
    ::testing::Values(SoundPath{"StreamOnPulseAudio", testing::ServerKind::pulseAudio,
                                testing::AudioClient::pulseStream},
                      SoundPath{"StreamOnPipeWire", testing::ServerKind::pipeWire,
                                testing::AudioClient::pulseStream}),
    [](const auto& param) { return std::string(param.param.name); });

class PipeWireSpeaker : public SpeakerOnServer {
protected:
    PipeWireSpeaker()
        : SpeakerOnServer({"SdlOnPipeWireNative", testing::ServerKind::pipeWire,
                           testing::AudioClient::sdlPipeWire}) {}
};

// Where PipeWire's socket exists and no driver is asked for, the speaker plays through SDL's
// native PipeWire driver, not through PipeWire's pulse server.
TEST_F(PipeWireSpeaker, PlaysThroughTheNativeDriverWhereNoneIsChosen) {
    ASSERT_EQ(unsetenv("SDL_AUDIODRIVER"), 0);
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    const std::size_t before = recording_->SampleCount();
    console.PlayTone(196, 10.0f);
    // The tone sounds in the sink: its stream is there.
    ASSERT_TRUE(recording_->WaitForSound(before, 10s));
    const std::string streams = server_.SinkInputs();
    EXPECT_NE(streams.find("Sink Input #"), std::string::npos) << streams;
    EXPECT_EQ(streams.find("client.api = \"pipewire-pulse\""), std::string::npos) << streams;
}

struct ServerLoss {
    const char* name;
    // Whether a tone sounds as the server goes, or the device has closed for quiet before.
    bool sounding = false;
    // Whether the game sounds while the server is away, or a new server follows at once.
    bool soundWhileAway = false;
};

void PrintTo(const ServerLoss& c, std::ostream* out) {
    *out << c.name;
}

class SpeakerServerLoss : public SpeakerOnServer,
                          public ::testing::WithParamInterface<std::tuple<SoundPath, ServerLoss>> {
protected:
    SpeakerServerLoss() : SpeakerOnServer(std::get<0>(GetParam())) {}
};

// The sound server is killed in the middle of a session and a new one takes its socket: the
// phrases after it is back sound whole.
TEST_P(SpeakerServerLoss, TheNextPhraseSoundsOnceTheServerIsBack) {
    const ServerLoss c = std::get<1>(GetParam());
    SpeakerPlatform platform(path_, steady_clock::now());
    ASSERT_EQ(platform.Speaker().WaitReady(), testing::PulseServer::sampleRateHz);
    Console console(platform);
    PlayComputerMove(console);
    ASSERT_TRUE(platform.Speaker().WaitQuiet());
    if (c.sounding) {
        // Over half a second, still sounding when the server goes: it goes once the sink
        // plays it.
        const std::size_t before = recording_->SampleCount();
        console.PlayTone(196, 10.0f);
        ASSERT_TRUE(recording_->WaitForSound(before, 10s));
    }
    recording_.reset();
    server_.Kill();
    if (c.soundWhileAway) {
        PlayComputerMove(console);
        console.Beep();
        // Real time must pass: the server stays away while the game sounds on and tries it.
        std::this_thread::sleep_for(300ms);
    }
    server_.Restart();
    recording_.emplace(server_);
    PlayComputerMove(console);
    // Real time must pass: the phrases lie apart, as a game's do, so that the sweep follows
    // silence.
    std::this_thread::sleep_for(300ms);
    PlayWinSweep(console);
    ASSERT_TRUE(platform.Speaker().WaitQuiet());

    ASSERT_TRUE(recording_->RecordFor(300ms, 10s)) << recording_->Account();
    EXPECT_TRUE(HeardAsQueued(recording_->Snapshot(),
                              {testing::ComputerMoveTones(), testing::WinSweepTones()}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SpeakerServerLoss,
    ::testing::Combine(soundPaths,
                       ::testing::Values(ServerLoss{"ClosedAndSoundingWhileAway", false, true},
                                         ServerLoss{"SoundingAndSoundingWhileAway", true, true},
                                         ServerLoss{"SoundingThroughAQuickRestart", true, false},
                                         ServerLoss{"ClosedThroughAQuickRestart", false, false})),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

}  // namespace
}  // namespace noughts
