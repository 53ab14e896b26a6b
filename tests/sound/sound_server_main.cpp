// SPDX-License-Identifier: GPL-2.0-or-later

// A private sound server for the browser tests, which have no launcher of their own: the
// tests' PulseServer with one null sink, and the recording of its monitor, driven from the
// standard input.
//
//   noughts_test_sound_server pulseaudio|pipewire [RECORDING_LATENCY_MS]
//
// Once the server takes clients and the recording runs, prints one line of JSON: the
// settings a client needs to play into the sink ({"environment": {NAME: value...}, "sink",
// "sampleRate"}). Then reads one command a line and answers each with one line of JSON,
// {"done": COMMAND} or {"error": TEXT}:
//   kill         kills the server's programs, as a crash would
//   restart      kills the server if it runs and starts it anew on the same socket
//   save FILE    writes what the monitor gave so far: FILE.raw, the samples (mono s16le) of
//                every server's run back to back, and FILE, JSON of those runs ("segments":
//                the first sample and the end of each, and its chunks as [end sample, arrival
//                in nanoseconds of CLOCK_MONOTONIC]), the clock Node's process.hrtime reads
//   quit         stops the server and ends (so does the end of the input)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"

namespace {

using namespace noughts::testing;

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

void Answer(const std::string& json) {
    std::cout << json << std::endl;
}

// The server and what its monitor gave in each of its runs: a recording ends with the server
// that it records from, and the samples of the next one start afresh.
class Session {
public:
    Session(ServerKind kind, int latencyMs) : server_({"noughts"}, kind), latencyMs_(latencyMs) {
        Record();
    }

    std::string Ready() const {
        std::string environment;
        for (const std::string& setting :
             server_.ClientEnvironment(server_.SinkName(), AudioClient::pulseStream)) {
            const std::size_t equals = setting.find('=');
            environment += (environment.empty() ? "" : ",") + Quoted(setting.substr(0, equals)) +
                           ":" + Quoted(setting.substr(equals + 1));
        }
        return "{\"environment\":{" + environment + "},\"sink\":" + Quoted(server_.SinkName()) +
               ",\"sampleRate\":" + std::to_string(PulseServer::sampleRateHz) + "}";
    }

    void Kill() {
        EndRecording();
        server_.Kill();
    }

    void Restart() {
        EndRecording();
        server_.Restart();
        Record();
    }

    void Save(const std::string& file) {
        std::vector<Recording> segments = finished_;
        if (recording_) {
            segments.push_back(recording_->Snapshot());
        }
        std::ofstream raw(file + ".raw", std::ios::binary);
        std::ostringstream json;
        json << "{\"sampleRate\":" << PulseServer::sampleRateHz << ",\"segments\":[";
        std::size_t first = 0;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const Recording& segment = segments[s];
            raw.write(reinterpret_cast<const char*>(segment.samples.data()),
                      static_cast<std::streamsize>(segment.samples.size() * 2));
            json << (s == 0 ? "" : ",") << "{\"firstSample\":" << first
                 << ",\"endSample\":" << first + segment.samples.size() << ",\"chunks\":[";
            for (std::size_t c = 0; c < segment.chunks.size(); ++c) {
                const auto arrived = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    segment.chunks[c].arrived.time_since_epoch());
                json << (c == 0 ? "" : ",") << "[" << first + segment.chunks[c].endSample << ","
                     << arrived.count() << "]";
            }
            json << "]}";
            first += segment.samples.size();
        }
        json << "]}\n";
        std::ofstream out(file);
        out << json.str();
        if (!raw || !out) {
            throw std::runtime_error("cannot write " + file);
        }
    }

private:
    void Record() {
        recording_ = std::make_unique<MonitorRecording>(server_, server_.SinkName(), latencyMs_);
    }

    void EndRecording() {
        if (recording_) {
            finished_.push_back(recording_->Snapshot());
            recording_.reset();
        }
    }

    PulseServer server_;
    int latencyMs_;
    std::unique_ptr<MonitorRecording> recording_;
    std::vector<Recording> finished_;
};

// The steady clock must be the one Node's hrtime reads, or the chunks' times would not compare
// with the moments of the screen.
static_assert(std::chrono::steady_clock::is_steady);

}  // namespace

int main(int argc, char** argv) {
    const std::string kindName = argc >= 2 ? argv[1] : "";
    int latencyMs = MonitorRecording::defaultLatencyMs;
    if (argc == 3) {
        latencyMs = std::atoi(argv[2]);
    }
    if ((kindName != "pulseaudio" && kindName != "pipewire") || argc > 3 || latencyMs <= 0) {
        std::cerr << "usage: noughts_test_sound_server pulseaudio|pipewire "
                     "[RECORDING_LATENCY_MS]\n";
        return 2;
    }
    try {
        Session session(kindName == "pulseaudio" ? ServerKind::pulseAudio : ServerKind::pipeWire,
                        latencyMs);
        Answer(session.Ready());
        std::string line;
        while (std::getline(std::cin, line)) {
            const std::string command = line.substr(0, line.find(' '));
            try {
                if (command == "quit") {
                    break;
                } else if (command == "kill") {
                    session.Kill();
                } else if (command == "restart") {
                    session.Restart();
                } else if (command == "save" && line.size() > 5) {
                    session.Save(line.substr(5));
                } else {
                    Answer("{\"error\":" + Quoted("not a command: " + line) + "}");
                    continue;
                }
                Answer("{\"done\":" + Quoted(command) + "}");
            } catch (const std::exception& error) {
                Answer("{\"error\":" + Quoted(error.what()) + "}");
            }
        }
    } catch (const std::exception& error) {
        Answer("{\"error\":" + Quoted(error.what()) + "}");
        return 1;
    }
    return 0;
}
