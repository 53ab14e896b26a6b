// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/pulse_server.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::testing {

// What the sink's monitor gave: every sample, and when each chunk of them arrived here.
struct Recording {
    struct Chunk {
        std::size_t endSample = 0;  // the chunk holds the samples up to this one, excluded
        std::chrono::steady_clock::time_point arrived{};
    };
    int sampleRateHz = 0;
    std::vector<std::int16_t> samples;
    std::vector<Chunk> chunks;

    // The steady-clock instant at which the sample at `position` (fractions allowed) was
    // played, as closely as the chunks that came within a second after it tell: no sample can
    // arrive before it was played, so the earliest arrival of a later sample, less the time
    // between the two, bounds the instant from above. Only chunks close by count, since a
    // server that ran dry or caught up moves the samples against the clock.
    std::chrono::steady_clock::time_point TimeOf(double position) const;
};

// Records the monitor of a PulseServer's sink with parec, from construction on, as mono 16-bit
// samples at the sink's rate, each chunk stamped with its arrival.
class MonitorRecording {
public:
    // The recording's latency by default: long enough that it never sets a tighter pace for
    // the sink than its clients ask for. A sink renders its samples up to one of its blocks
    // before the chunk that holds them arrives, so arrival times place samples to a block; a
    // measurement of timing asks for as short a latency as the player it measures does, which
    // keeps that error small and the path as the player alone makes it.
    static constexpr int defaultLatencyMs = 100;

    // Records the monitor of `sinkName`, or of the server's first sink. Returns once the
    // first samples have arrived. Throws std::runtime_error when parec cannot start or gives
    // nothing.
    explicit MonitorRecording(const PulseServer& server);
    MonitorRecording(const PulseServer& server, const std::string& sinkName,
                     int latencyMs = defaultLatencyMs);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Samples recorded so far.
    std::size_t SampleCount();
    // Blocks until `count` samples have arrived, for at most `timeout`. Returns whether they
    // have.
    bool WaitForSamples(std::size_t count, std::chrono::milliseconds timeout);
    // Blocks until a sample of sound (not silence) arrives after the `fromSample` first ones,
    // for at most `timeout`. Returns whether one has.
    bool WaitForSound(std::size_t fromSample, std::chrono::milliseconds timeout);
    // Records for `duration` more of the sink's time (not this process's), so that a sound
    // played by now has surely reached the recording.
    bool RecordFor(std::chrono::milliseconds duration, std::chrono::milliseconds timeout);
    // A copy of everything recorded so far.
    Recording Snapshot();
    // What a check that found the recording short needs: how much it holds, whether parec
    // still runs and what it said, and the server's logs.
    std::string Account();

private:
    void Read();
    void Stop();

    const PulseServer* server_;
    std::unique_ptr<test::ChildProcess> parec_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    Recording recording_;
    std::vector<std::uint8_t> pendingByte_;  // half a sample left over from a read
    bool ended_ = false;
    int wakeFd_ = -1;  // written to end the reader thread
    std::thread reader_;
};

}  // namespace noughts::testing
