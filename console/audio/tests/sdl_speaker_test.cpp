#include "console/audio/sdl_speaker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/tests/wave_analysis.hpp"
#include "console/audio/tone_synth.hpp"

namespace noughts {
namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

std::vector<std::int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

PitDuration PlatformNow(steady_clock::time_point epoch) {
    return FromNanoseconds(steady_clock::now() - epoch);
}

void SleepUntil(steady_clock::time_point epoch, PitDuration instant) {
    std::this_thread::sleep_until(epoch + ToNanosecondsCeil(instant));
}

// The whole path once, through SDL's disk driver, which writes the samples to a file at the
// pace of a real device.
TEST(SdlSpeaker, PlaysTonesAlertAndStopThroughTheDiskDriver) {
    const std::string path =
        ::testing::TempDir() + "noughts_disk_audio_" + std::to_string(getpid()) + ".raw";
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", path.c_str(), 1), 0);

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
        SleepUntil(epoch, PlatformNow(epoch) + PitDuration{pitFrequencyHz / 5});
    }

    const std::vector<std::int16_t> samples = ReadSamples(path);
    std::remove(path.c_str());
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

    // Stop cut the long tone off well before its end.
    const testing::SoundRun cutOff = wave.Runs()[2];
    EXPECT_GT(cutOff.LengthSamples(), 0.2 * sampleRateHz);
    EXPECT_LT(cutOff.LengthSamples(), 2.0 * sampleRateHz);
}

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
