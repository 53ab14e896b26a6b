// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/monitor_recording.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace noughts::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Clock::duration SamplesToDuration(double samples, int sampleRateHz) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(samples / sampleRateHz));
}

}  // namespace

// Each chunk ending at or up to one second after the position gives an estimate: its arrival less
// the playing time of the samples after the position. Delays only make an estimate later, so the
// earliest wins. At 48000 Hz, a chunk ending 480 samples on that arrived at 1.030 s gives 1.020 s;
// one ending 4800 on that arrived at 1.115 s gives 1.015 s, which is returned. With no such chunk
// the result is time_point::max().
Clock::time_point Recording::TimeOf(double position) const {
    const double windowSamples = sampleRateHz;
    Clock::time_point best = Clock::time_point::max();
    for (const Chunk& chunk : chunks) {
        const double after = static_cast<double>(chunk.endSample) - position;
        if (after >= 0 && after <= windowSamples) {
            best = std::min(best, chunk.arrived - SamplesToDuration(after, sampleRateHz));
        }
    }
    return best;
}

MonitorRecording::MonitorRecording(const PulseServer& server)
    : MonitorRecording(server, server.SinkName()) {}

MonitorRecording::MonitorRecording(const PulseServer& server, const std::string& sinkName,
                                   int latencyMs)
    : server_(&server) {
    // Set before the reader thread starts and not changed in these methods afterwards, which lets
    // RecordFor read it without the lock.
    recording_.sampleRateHz = PulseServer::sampleRateHz;
    std::vector<std::string> settings = server.ClientEnvironment(sinkName);
    const std::vector<std::string> command = {
        "parec",
        "--server=" + server.Address(),
        "--device=" + PulseServer::MonitorName(sinkName),
        "--raw",
        "--format=s16le",
        "--rate=" + std::to_string(PulseServer::sampleRateHz),
        "--channels=1",
        // A recording that asked for less than its players would make the server run the
        // whole path, the players' streams too, at its short latency, and cause the very gaps
        // it looks for.
        "--latency-msec=" + std::to_string(latencyMs),
        "--client-name=noughts-monitor",
    };
    // Read polls this descriptor beside parec's output, so Stop can wake it while no samples come.
    // It has to exist before the thread starts.
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    }
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(settings, {"PULSE_LATENCY_MSEC"});
    options.output = test::Stream::pipe;
    // What parec says of a recording that does not start goes into the failure's message.
    static std::atomic<int> recordings{0};
    options.error = test::Stream::file;
    options.outputFile =
        (std::filesystem::temp_directory_path() / ("noughts-parec-" + std::to_string(getpid()) +
                                                   "-" + std::to_string(recordings++) + ".log"))
            .string();
    try {
        parec_ = std::make_unique<test::ChildProcess>(command, options);
    } catch (...) {
        // A constructor that throws gets no destructor call, and Stop cannot be used yet because
        // there is no thread to join.
        close(wakeFd_);
        throw;
    }
    reader_ = std::thread(&MonitorRecording::Read, this);
    // A first sample proves that parec is attached to the monitor before the sink's clock is
    // restarted.
    if (!WaitForSamples(1, 10000ms)) {
        // Both are asked for before Stop, which destroys the child process.
        const std::string said = parec_->Output();
        const bool ended = parec_->Ended();
        Stop();
        throw std::runtime_error("parec recorded nothing from " +
                                 PulseServer::MonitorName(sinkName) + " (" +
                                 (ended ? "it ended" : "it still ran") + "; it said: " + said +
                                 "); the server's logs:\n" + server.Log());
    }
    // From here on the sink plays in blocks of the recording's short latency. What came
    // before was played ahead of time, all at once, and would spoil the arrival times.
    try {
        server.RestartSinkClock(sinkName);
    } catch (...) {
        // The thread is running by now, and destroying a joinable std::thread would end the
        // program.
        Stop();
        throw;
    }
    {
        const std::lock_guard lock(mutex_);
        // Sample positions start again from zero here, and chunk ends with them, since Read
        // derives both from the vector's size. A pending odd byte is left in place: dropping it
        // would shift all later samples by one byte.
        recording_.samples.clear();
        recording_.chunks.clear();
    }
    if (!WaitForSamples(1, 10000ms)) {
        Stop();
        throw std::runtime_error(
            "parec recorded nothing after the sink was resumed; the "
            "server's logs:\n" +
            server.Log());
    }
}

MonitorRecording::~MonitorRecording() {
    Stop();
}

// The order matters: the reader uses both parec's output and the wake descriptor, so it is joined
// before either goes away. This may run only once per object, as joining a second time throws.
void MonitorRecording::Stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    reader_.join();
    parec_.reset();
    close(wakeFd_);
}

// Runs on the reader thread until Stop wakes it, parec's output ends, or poll or read fails. In
// each of these cases it sets ended_, so that waiting callers return early instead of using up
// their timeout.
void MonitorRecording::Read() {
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{parec_->OutputFd(), POLLIN, 0},
                                  pollfd{wakeFd_, POLLIN, 0}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Checked before the output, so that a steady stream of samples cannot hold up Stop.
        if (fds[1].revents != 0) {
            break;
        }
        const ssize_t count = read(parec_->OutputFd(), buffer.data(), buffer.size());
        // Taken before the lock, so that waiting for another thread does not count as a late
        // arrival.
        const Clock::time_point now = Clock::now();
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        const std::lock_guard lock(mutex_);
        // A read may end in the middle of a sample. Of 5 bytes, 4 become two samples and one
        // stays; 3 more bytes then complete two further samples.
        pendingByte_.insert(pendingByte_.end(), buffer.begin(), buffer.begin() + count);
        const std::size_t whole = pendingByte_.size() / 2;
        const std::size_t at = recording_.samples.size();
        recording_.samples.resize(at + whole);
        std::memcpy(recording_.samples.data() + at, pendingByte_.data(), whole * 2);
        pendingByte_.erase(pendingByte_.begin(),
                           pendingByte_.begin() + static_cast<std::ptrdiff_t>(whole * 2));
        recording_.chunks.push_back({recording_.samples.size(), now});
        arrived_.notify_all();
    }
    const std::lock_guard lock(mutex_);
    // Set under the lock, or a waiter that had just found it false could miss the notification and
    // sleep on.
    ended_ = true;
    arrived_.notify_all();
}

std::size_t MonitorRecording::SampleCount() {
    const std::lock_guard lock(mutex_);
    return recording_.samples.size();
}

// The count is tested again after the wait, because the end of the recording also wakes it: the
// result is true only if enough samples are there.
bool MonitorRecording::WaitForSamples(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] {
        return ended_ || recording_.samples.size() >= count;
    }) && recording_.samples.size() >= count;
}

bool MonitorRecording::WaitForSound(std::size_t fromSample, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Kept across wake-ups, so that silence already searched is not searched again. It stops on
    // the sample that sounds, so the repeated call of heard() below finds it at once.
    std::size_t looked = fromSample;
    const auto heard = [&] {
        const std::vector<std::int16_t>& samples = recording_.samples;
        for (; looked < samples.size(); ++looked) {
            if (samples[looked] != 0) {
                return true;
            }
        }
        return false;
    };
    return arrived_.wait_for(lock, timeout, [&] { return ended_ || heard(); }) && heard();
}

bool MonitorRecording::RecordFor(std::chrono::milliseconds duration,
                                 std::chrono::milliseconds timeout) {
    // Multiplied before dividing, so that parts of a second count: 250 ms at 48000 Hz is 12000
    // samples.
    const auto more = static_cast<std::size_t>(duration.count()) *
                      static_cast<std::size_t>(recording_.sampleRateHz) / 1000;
    // SampleCount releases the mutex before WaitForSamples takes it. The goal is counted from the
    // samples held at this moment, not from those a caller saw earlier.
    return WaitForSamples(SampleCount() + more, timeout);
}

// Copied under the lock, so samples and chunks match each other while the reader goes on adding to
// its own.
Recording MonitorRecording::Snapshot() {
    const std::lock_guard lock(mutex_);
    return recording_;
}

std::string MonitorRecording::Account() {
    const std::size_t samples = SampleCount();
    const bool ended = parec_->Ended();
    return "the recording holds " + std::to_string(samples) + " samples; parec " +
           (ended ? "has ended" : "still runs") + "; it said: " + parec_->Output() +
           "; the server's logs:\n" + server_->Log();
}

}  // namespace noughts::testing
