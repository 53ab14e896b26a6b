// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace noughts::testing {

// Which sound server answers a PulseServer's pulse socket.
enum class ServerKind {
    pulseAudio,
    // PipeWire with its session manager WirePlumber and its pulse server pipewire-pulse, on a
    // session bus of their own.
    pipeWire,
};

// How a client plays: the speaker's own stream on the pulse socket (no SDL driver chosen), or
// SDL with its PulseAudio or its native PipeWire driver.
enum class AudioClient { pulseStream, sdlPulseAudio, sdlPipeWire };

// A sound server of its own that speaks PulseAudio's protocol, never the machine's: started
// with no default setup, in a folder of its own (its runtime files, its configuration, its
// logs), with null sinks whose monitors can be recorded and a pulse socket that takes
// anonymous clients; PipeWire's own socket too, for SDL's native PipeWire driver. Stopped, and
// its folder removed, when the object goes; the kernel stops it too if the test dies first.
//
// As root, PulseAudio warns that it is meant for a user session but runs; what it would
// otherwise share with a root session (HOME, XDG_RUNTIME_DIR, the cookie, the state folder) is
// pointed at the private folder, so a server of the machine's and this one never meet.
class PulseServer {
public:
    // The sink plays mono 16-bit samples at this rate, as the speaker asks for them: no
    // conversion stands between what a client writes and what the monitor gives back.
    static constexpr int sampleRateHz = 48000;

    // Starts the server with one null sink of each name (the first is the default) and waits
    // until it takes clients. Throws std::runtime_error, with the server's log, when it
    // cannot.
    explicit PulseServer(const std::vector<std::string>& sinkNames = {"noughts"},
                         ServerKind kind = ServerKind::pulseAudio);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    ServerKind Kind() const { return kind_; }
    // The value for PULSE_SERVER.
    std::string Address() const { return "unix:" + socket_.string(); }
    const std::string& SinkName() const { return sinkNames_.front(); }
    static std::string MonitorName(const std::string& sinkName) { return sinkName + ".monitor"; }
    // NAME=value settings that send a client's sound to this server alone, to `sinkName`,
    // as `client` plays, and forbid the client library to start a server of its own.
    std::vector<std::string> ClientEnvironment(
        const std::string& sinkName, AudioClient client = AudioClient::sdlPulseAudio) const;
    std::vector<std::string> ClientEnvironment() const { return ClientEnvironment(SinkName()); }
    // A setting for a client that asks the server for a buffer of 50 ms, where SDL asks for
    // one callback's worth: the stream then never runs dry when the machine is busy for a few
    // milliseconds. For tests, which check what sounds; the benchmark measures SDL's own
    // request.
    static constexpr const char* deepBufferSetting = "PULSE_LATENCY_MSEC=50";
    // Suspends the sink and resumes it, which starts its clock anew at the latency its
    // clients ask for now. A null sink that no client has asked for a latency renders two
    // seconds ahead at once, and the first stream to connect would wait that out; call this
    // once a client that asks for a short latency (the recording) is connected.
    void RestartSinkClock(const std::string& sinkName) const;
    // What the server's programs have logged so far.
    std::string Log() const;
    // What the server says of the streams playing into it (`pactl list sink-inputs`), or an
    // empty text when it does not answer.
    std::string SinkInputs() const;
    // True while the server runs.
    bool Running();
    // Kills the server, as when a user's sound server crashes or is restarted: its clients
    // lose their connections.
    void Kill();
    // Stops the program that answers the pulse socket (SIGSTOP), as a machine that stalls it
    // for a while, and lets it go on (SIGCONT). PipeWire's graph runs on meanwhile.
    void Pause();
    void Resume();
    // Kills the server if it runs, and starts a new one on the same socket with the same
    // sinks; returns once it takes clients. Throws as the constructor does.
    void Restart();

private:
    void Start();
    void StartPulseAudio();
    void StartPipeWire();
    // Starts `command`, logging to a file of its own in the folder.
    void Launch(const std::vector<std::string>& command, const std::vector<std::string>& settings);
    std::vector<std::string> ServerEnvironment() const;
    // Blocks until `ready` holds, polling it, for at most 20 s; throws with the logs when the
    // server's programs end or the time is up first.
    template <typename Ready>
    void WaitUntil(Ready ready, const char* what);
    // Reads pw-link's watch of the ports until every sink has its monitor ports.
    void WaitForMonitorPorts(test::ChildProcess& watch);

    ServerKind kind_;
    std::vector<std::string> sinkNames_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    std::filesystem::path socket_;
    std::filesystem::path clientConfig_;
    std::unique_ptr<test::ChildProcess> sessionBus_;
    // In the order started; the last to start goes first.
    std::vector<std::unique_ptr<test::ChildProcess>> processes_;
    std::vector<std::filesystem::path> logs_;
};

}  // namespace noughts::testing
