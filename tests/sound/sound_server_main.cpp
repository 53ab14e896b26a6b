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
//   wait-silence FROM MS TIMEOUT_MS
//                waits until the monitor of the server's present run has given, from sample
//                FROM on (counted as in save), a sound and then MS of silence after it, for at
//                most TIMEOUT_MS; answers {"done": "wait-silence", "heard": true|false}, false
//                when the time ran out first or no server runs
//   quit         stops the server and ends (so does the end of the input)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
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

    // Whether the present run's monitor gave a sound, a sample off zero, at or after the sample
    // `from` of the whole recording, and then `silenceMs` of zeros, within `timeout`. Waits for
    // the next chunk while nothing sounds, then for the silence that the last sound needs.
    bool WaitForSilence(std::size_t from, int silenceMs, std::chrono::milliseconds timeout) {
        if (!recording_) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::size_t first = 0;
        for (const Recording& segment : finished_) {
            first += segment.samples.size();
        }
        std::size_t scanned = from > first ? from - first : 0;
        const std::size_t silence = static_cast<std::size_t>(silenceMs) *
                                    static_cast<std::size_t>(PulseServer::sampleRateHz) / 1000;
        std::optional<std::size_t> lastSound;
        for (;;) {
            const Recording recording = recording_->Snapshot();
            for (; scanned < recording.samples.size(); ++scanned) {
                if (recording.samples[scanned] != 0) {
                    lastSound = scanned;
                }
            }
            // One sample more than the silence: a sample's sound may reach into the next one.
            const std::size_t needed = lastSound ? *lastSound + 2 + silence : scanned + 1;
            if (lastSound && recording.samples.size() >= needed) {
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !recording_->WaitForSamples(needed, left)) {
                return false;
            }
        }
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
                } else if (command == "wait-silence") {
                    std::istringstream arguments(line.substr(command.size()));
                    std::size_t from = 0;
                    int silenceMs = 0;
                    long long timeoutMs = 0;
                    if (!(arguments >> from >> silenceMs >> timeoutMs) || silenceMs < 0 ||
                        timeoutMs < 0) {
                        Answer("{\"error\":" + Quoted("not a command: " + line) + "}");
                        continue;
                    }
                    const bool heard = session.WaitForSilence(from, silenceMs,
                                                              std::chrono::milliseconds(timeoutMs));
                    Answer(std::string("{\"done\":\"wait-silence\",\"heard\":") +
                           (heard ? "true" : "false") + "}");
                    continue;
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
