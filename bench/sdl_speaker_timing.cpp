// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sdl_speaker_timing.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/report.hpp"
#include "console/audio/sdl_speaker.hpp"
#include "console/audio/tone_synth.hpp"
#include "tests/sound/wave_analysis.hpp"

namespace noughts::bench {

namespace {

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// Times are counted from the epoch that the speaker is also built with, so a tone's start and the
// speaker's own clock agree.
PitDuration Now(steady_clock::time_point epoch) {
    return FromNanoseconds(steady_clock::now() - epoch);
}

double Seconds(PitDuration duration) {
    return static_cast<double>(duration.count()) / pitFrequencyHz;
}

}  // namespace

int MeasureSdlSpeakerTiming() {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("noughts_bench_disk_audio_" + std::to_string(getpid()) + ".raw"))
                                 .string();
    // Both variables are set before the speaker exists, because SDL picks its audio driver and the
    // disk driver its file when audio is opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    int failures = 0;
    const steady_clock::time_point epoch = steady_clock::now();
    {
        // The inner block ends the speaker's life before the file is removed and the variables are
        // unset below.
        SdlSpeaker speaker(epoch);
        const int sampleRateHz = speaker.WaitForDevice(10s);
        // A rate of zero or less skips the second wait. The quiet close is needed here, since the
        // first figure times a tone that has to open the device anew.
        if (sampleRateHz <= 0 || !speaker.WaitForQuietClose(10s)) {
            Print({"sdl-stop-tail", "no device", "", "", Verdict::failed});
            std::remove(path.c_str());
            return 1;
        }

        // A tone opens the device closed for quiet again: its first sample in the file, after
        // the time since it was queued.
        const Tone opening{Now(epoch), 128 * playerPeriod, 2281};
        speaker.QueueTone(opening);
        // The file is read only after this wait, as samples are still being written while the
        // device is open.
        speaker.WaitForQuietClose(10s);
        const testing::WaveAnalysis reopened(testing::ReadRawSamples(path), toneAmplitude);
        // Exactly one run of sound is expected. None, or a tone broken in two, counts as a
        // failure.
        if (reopened.Runs().size() == 1) {
            // The file starts anew at each opening, at the moment the device opened.
            Print({"sdl-reopen-start",
                   Fixed(reopened.Runs()[0].startSample * 1000.0 / sampleRateHz, 1) + " ms", "",
                   "the tone's first sample after the device opened", Verdict::info});
        } else {
            Print({"sdl-reopen-start", "not heard", "", "", Verdict::failed});
            ++failures;
        }

        // A long tone stopped half a second in: what sounded past the stop.
        const Tone cut{Now(epoch), 2048 * playerPeriod, 32248};
        speaker.QueueTone(cut);
        // The sleep ends at a fixed point, half a second after the tone's start, however long the
        // queueing took. The tone lasts 2048 periods, about 3.5 s, so the stop falls well inside
        // it.
        std::this_thread::sleep_until(epoch + ToNanosecondsCeil(cut.start) + 500ms);
        speaker.Stop();
        // Taken once Stop has returned, so time spent inside that call is not counted as tail.
        const double stoppedAfterS = Seconds(Now(epoch) - cut.start);
        speaker.WaitForQuietClose(10s);
        const testing::WaveAnalysis stopped(testing::ReadRawSamples(path), toneAmplitude);
        if (stopped.Runs().size() == 1) {
            // The heard length less the time up to the stop: a run of 0.520 s stopped after 0.502
            // s leaves a tail of 18 ms. A tail of 50 ms or more prints as a miss but does not add
            // to the failures.
            const double tailMs =
                (stopped.Runs()[0].LengthSamples() / sampleRateHz - stoppedAfterS) * 1000.0;
            Print({"sdl-stop-tail", Fixed(tailMs, 1) + " ms", "", "< 50 ms past the stop",
                   tailMs < 50.0 ? Verdict::ok : Verdict::miss});
        } else {
            Print({"sdl-stop-tail", "not heard", "", "", Verdict::failed});
            ++failures;
        }
    }
    std::remove(path.c_str());
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
    return failures;
}

}  // namespace noughts::bench
