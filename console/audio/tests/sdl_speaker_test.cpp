// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sdl_speaker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "tests/sound/wave_analysis.hpp"

namespace noughts {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

PitDuration PlatformNow(steady_clock::time_point epoch) {
    return FromNanoseconds(steady_clock::now() - epoch);
}

void SleepUntil(steady_clock::time_point epoch, PitDuration instant) {
    std::this_thread::sleep_until(epoch + ToNanosecondsCeil(instant));
}

// SDL's disk driver writes the samples to a file at the pace of a real device. Every opening
// of the device starts the file anew, so after a quiet close it holds that opening's sound.
class DiskSpeaker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
        ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1), 0);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::vector<std::int16_t> Recorded() const { return testing::ReadRawSamples(path_); }

private:
    const std::string path_ =
        ::testing::TempDir() + "noughts_disk_audio_" + std::to_string(getpid()) + ".raw";
};

// The running threads of the kind that a speaker starts, by thread id: its device thread and
// SDL's audio thread (SDLAudioP and the device number), told by name. Others, such as a
// sanitizer's, are not a speaker's; and a speaker of an earlier test may have left its own
// behind, to end on their own.
std::set<std::string> SpeakerThreads() {
    std::set<std::string> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "noughts-speaker" || name.starts_with("SDLAudio")) {
            threads.insert(task.path().filename());
        }
    }
    return threads;
}

// The whole path once, the device staying open throughout.
TEST_F(DiskSpeaker, PlaysTonesAlertAndStop) {
    const steady_clock::time_point epoch = steady_clock::now();
    int sampleRateHz = 0;
    {
        SdlSpeaker speaker(epoch);
        sampleRateHz = speaker.WaitForDevice(10s);
        ASSERT_GT(sampleRateHz, 0);

        const Tone high{PlatformNow(epoch) + PitDuration{60000}, 128 * playerPeriod, 2281};
        const Tone low{high.End(), 128 * playerPeriod, 6087};
        speaker.QueueTone(high);
        speaker.QueueTone(low);
        SleepUntil(epoch, low.End() + PitDuration{pitFrequencyHz / 5});

        EXPECT_TRUE(speaker.Alert());
        SleepUntil(epoch, PlatformNow(epoch) + alertLength + PitDuration{pitFrequencyHz / 5});

        const Tone cut{PlatformNow(epoch), 2048 * playerPeriod, 32248};  // 37 Hz for 3.5 s
        speaker.QueueTone(cut);
        SleepUntil(epoch, cut.start + PitDuration{pitFrequencyHz / 2});
        speaker.Stop();
        // The speaker lives on until the device closes for quiet, so that only the stop can end
        // the tone before its 3.5 s are over.
        ASSERT_TRUE(speaker.WaitForQuietClose(10s));
    }

    const std::vector<std::int16_t> samples = Recorded();
    const testing::WaveAnalysis wave(samples, toneAmplitude);
    ASSERT_EQ(wave.Runs().size(), 3u);
    const double samplesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;

    // The two tones, back to back in one run, each at its pitch and the pair at its length.
    const testing::SoundRun tones = wave.Runs()[0];
    EXPECT_NEAR(tones.LengthSamples(), 256 * 2048 * samplesPerCount, 1e-2);
    const double change = tones.startSample + 128 * 2048 * samplesPerCount;
    EXPECT_NEAR(wave.FrequencyHz(tones.startSample, change, sampleRateHz), 523.1, 0.01);
    EXPECT_NEAR(wave.FrequencyHz(change, tones.endSample, sampleRateHz), 196.02, 0.01);

    const testing::SoundRun alert = wave.Runs()[1];
    EXPECT_NEAR(alert.LengthSamples(), alertLength.count() * samplesPerCount, 1e-2);
    EXPECT_NEAR(wave.FrequencyHz(alert.startSample, alert.endSample, sampleRateHz),
                static_cast<double>(pitFrequencyHz) / alertDivisor, 1e-3);

    // Stop cut the long tone off, half a second into its 3.5: how soon after the stop is the
    // benchmark's figure (sdl-stop-tail).
    const testing::SoundRun cutOff = wave.Runs()[2];
    const double samplesPerPeriod = 2048.0 * sampleRateHz / pitFrequencyHz;
    EXPECT_GT(cutOff.LengthSamples(), 0);
    EXPECT_LT(cutOff.LengthSamples(), 0.5 * 2048 * samplesPerPeriod);
}

TEST_F(DiskSpeaker, ClosesWhenQuietAndOpensAgainForTheNextSound) {
    const std::set<std::string> threadsBefore = SpeakerThreads();
    const steady_clock::time_point epoch = steady_clock::now();
    {
        SdlSpeaker speaker(epoch);
        const int sampleRateHz = speaker.WaitForDevice(10s);
        ASSERT_GT(sampleRateHz, 0);
        ASSERT_TRUE(speaker.WaitForQuietClose(10s));
        EXPECT_EQ(speaker.DeviceOpenings(), 1);
        // Nothing sounds, so there is nothing to stop and no reason to open the device.
        speaker.Stop();
        const double samplesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;

        // The first tone opens the device again, the second is queued while it opens: both
        // wait for it, and sound back to back, late rather than cut.
        const Tone high{PlatformNow(epoch), 128 * playerPeriod, 2281};
        const Tone low{high.End(), 128 * playerPeriod, 6087};
        speaker.QueueTone(high);
        speaker.QueueTone(low);
        ASSERT_TRUE(speaker.WaitForQuietClose(10s));
        EXPECT_EQ(speaker.DeviceOpenings(), 2);
        {
            const testing::WaveAnalysis wave(Recorded(), toneAmplitude);
            ASSERT_EQ(wave.Runs().size(), 1u);
            const testing::SoundRun tones = wave.Runs()[0];
            EXPECT_NEAR(tones.LengthSamples(), 256 * 2048 * samplesPerCount, 1e-2);
            const double change = tones.startSample + 128 * 2048 * samplesPerCount;
            EXPECT_NEAR(wave.FrequencyHz(tones.startSample, change, sampleRateHz), 523.1, 0.01);
            EXPECT_NEAR(wave.FrequencyHz(change, tones.endSample, sampleRateHz), 196.02, 0.01);
        }

        // The alert still goes to the audio output, which it opens.
        EXPECT_TRUE(speaker.Alert());
        ASSERT_TRUE(speaker.WaitForQuietClose(10s));
        EXPECT_EQ(speaker.DeviceOpenings(), 3);
        const testing::WaveAnalysis wave(Recorded(), toneAmplitude);
        ASSERT_EQ(wave.Runs().size(), 1u);
        const testing::SoundRun alert = wave.Runs()[0];
        EXPECT_NEAR(alert.LengthSamples(), alertLength.count() * samplesPerCount, 1e-2);
        EXPECT_NEAR(wave.FrequencyHz(alert.startSample, alert.endSample, sampleRateHz),
                    static_cast<double>(pitFrequencyHz) / alertDivisor, 1e-3);
    }
    // The device thread has ended with the speaker, and SDL's audio thread with the device.
    std::set<std::string> started;
    std::ranges::set_difference(SpeakerThreads(), threadsBefore,
                                std::inserter(started, started.end()));
    EXPECT_TRUE(started.empty());
}

TEST_F(DiskSpeaker, PrepareOpensTheQuietDeviceAheadOfTheSound) {
    const steady_clock::time_point epoch = steady_clock::now();
    SdlSpeaker speaker(epoch);
    const int sampleRateHz = speaker.WaitForDevice(10s);
    ASSERT_GT(sampleRateHz, 0);
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));
    ASSERT_EQ(speaker.DeviceOpenings(), 1);

    // A key was typed: the device opens with nothing to play, and keys typed meanwhile ask
    // for no second opening.
    speaker.Prepare();
    speaker.Prepare();
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));
    EXPECT_EQ(speaker.DeviceOpenings(), 2);
    EXPECT_TRUE(testing::WaveAnalysis(Recorded(), toneAmplitude).Runs().empty());

    // A tone that follows a Prepare sounds whole, within the one opening.
    speaker.Prepare();
    const Tone tone{PlatformNow(epoch) + clockTick, 64 * playerPeriod, 2281};
    speaker.QueueTone(tone);
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));
    EXPECT_EQ(speaker.DeviceOpenings(), 3);
    const testing::WaveAnalysis wave(Recorded(), toneAmplitude);
    ASSERT_EQ(wave.Runs().size(), 1u);
    const double samplesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;
    EXPECT_NEAR(wave.Runs()[0].LengthSamples(), 64 * 2048 * samplesPerCount, 1e-2);
}

// A sound or a key's wake that arrives while the device closes for quiet opens it again at
// once: the close is made slow, and the sound comes in the middle of it.
enum class DuringClose { tone, wake };

class DiskSpeakerClosing : public DiskSpeaker, public ::testing::WithParamInterface<DuringClose> {};

TEST_P(DiskSpeakerClosing, WhatArrivesWhileTheDeviceClosesIsNotLost) {
    const steady_clock::time_point epoch = steady_clock::now();
    std::mutex mutex;
    std::condition_variable changed;
    int closings = 0;
    bool queued = false;
    SdlSpeaker speaker(epoch, [&] {
        std::unique_lock lock(mutex);
        ++closings;
        changed.notify_all();
        changed.wait_for(lock, 10s, [&] { return queued || closings > 1; });
    });
    const int sampleRateHz = speaker.WaitForDevice(10s);
    ASSERT_GT(sampleRateHz, 0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return closings == 1; }));
    }
    const Tone tone{PlatformNow(epoch), 64 * playerPeriod, 2281};
    if (GetParam() == DuringClose::tone) {
        speaker.QueueTone(tone);
    } else {
        speaker.Prepare();
    }
    {
        const std::lock_guard lock(mutex);
        queued = true;
        changed.notify_all();
    }
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));
    EXPECT_EQ(speaker.DeviceOpenings(), 2);
    const testing::WaveAnalysis wave(Recorded(), toneAmplitude);
    if (GetParam() == DuringClose::tone) {
        // Whole after the next opening: its length and its pitch.
        ASSERT_EQ(wave.Runs().size(), 1u);
        const double samplesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;
        const testing::SoundRun run = wave.Runs()[0];
        EXPECT_NEAR(run.LengthSamples(), 64 * 2048 * samplesPerCount, 1e-2);
        EXPECT_NEAR(wave.FrequencyHz(run.startSample, run.endSample, sampleRateHz), 523.1, 0.01);
    } else {
        EXPECT_TRUE(wave.Runs().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, DiskSpeakerClosing,
                         ::testing::Values(DuringClose::tone, DuringClose::wake),
                         [](const auto& param) {
                             return std::string(param.param == DuringClose::tone ? "Tone"
                                                                                 : "KeysWake");
                         });

struct LateCase {
    std::chrono::milliseconds endedAgo{0};  // when the late tone is queued
    std::int64_t periods = 16;              // its length
    bool sounds = false;
};

void PrintTo(const LateCase& c, std::ostream* out) {
    *out << c.periods << " periods ended " << c.endedAgo.count() << " ms ago";
}

class DiskSpeakerLate : public DiskSpeaker, public ::testing::WithParamInterface<LateCase> {};

// A tone queued while the device is closed, after it should have ended, then one on time.
TEST_P(DiskSpeakerLate, SoundsALateToneButDropsOneLongOver) {
    const LateCase c = GetParam();
    const steady_clock::time_point epoch = steady_clock::now();
    SdlSpeaker speaker(epoch);
    const int sampleRateHz = speaker.WaitForDevice(10s);
    ASSERT_GT(sampleRateHz, 0);
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));

    const PitDuration now = PlatformNow(epoch);
    const PitDuration late = c.periods * playerPeriod;
    speaker.QueueTone(Tone{now - FromNanoseconds(c.endedAgo) - late, late, 2281});
    const Tone onTime{now, 128 * playerPeriod, 6087};
    speaker.QueueTone(onTime);
    ASSERT_TRUE(speaker.WaitForQuietClose(10s));

    const testing::WaveAnalysis wave(Recorded(), toneAmplitude);
    ASSERT_EQ(wave.Runs().size(), c.sounds ? 2u : 1u);
    const double samplesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;
    const testing::SoundRun last = wave.Runs().back();
    EXPECT_NEAR(last.LengthSamples(), onTime.length.count() * samplesPerCount, 1e-2);
    EXPECT_NEAR(wave.FrequencyHz(last.startSample, last.endSample, sampleRateHz), 196.02, 0.01);
    if (c.sounds) {
        // Whole, and as far ahead of the other as it was queued: both moved by the same delay.
        const testing::SoundRun first = wave.Runs().front();
        EXPECT_NEAR(first.LengthSamples(), late.count() * samplesPerCount, 1e-2);
        EXPECT_NEAR(last.startSample - first.endSample,
                    FromNanoseconds(c.endedAgo).count() * samplesPerCount, 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, DiskSpeakerLate,
                         ::testing::Values(LateCase{50ms, 16, true}, LateCase{1000ms, 16, false},
                                           // Longer than the stale limit, but over only lately.
                                           LateCase{50ms, 128, true}));

TEST(SdlSpeaker, WithoutADeviceStaysSilentAndLeavesTheAlertToTheCaller) {
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    const steady_clock::time_point epoch = steady_clock::now();
    SdlSpeaker speaker(epoch);
    EXPECT_EQ(speaker.WaitForDevice(10s), 0);
    speaker.QueueTone(Tone{PitDuration{0}, 16 * playerPeriod, 2281});
    speaker.Stop();
    EXPECT_FALSE(speaker.Alert());
}

}  // namespace
}  // namespace noughts
