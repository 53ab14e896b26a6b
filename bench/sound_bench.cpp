// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sound_bench.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/cpu_load.hpp"
#include "bench/game_script.hpp"
#include "bench/pty_session.hpp"
#include "bench/report.hpp"
#include "bench/sound_session.hpp"
#include "tests/sound/heard_tones.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::bench {

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Both synthesisers render the same square waves at this peak.
constexpr std::int16_t amplitude = 5000;
constexpr double timerHz = 1193180.0;
constexpr double pairMs = 19 * 2048 * 1000.0 / timerHz;     // 32.612 ms
constexpr double sweepMs = 1024 * 2048 * 1000.0 / timerHz;  // 1757.616 ms
// A phrase is exact when it has no silence inside and its length is right to a sample.
constexpr double exactMs = 1000.0 / testing::PulseServer::sampleRateHz;
// The game's phrases stand at least this far apart: the player waits before each move. The
// longer pause is past the speaker's quiet spell, after which the device has closed and the
// next sound waits for it to open again.
constexpr milliseconds pauseBeforeMove{300};
constexpr milliseconds longPauseBeforeMove{800};
// What the recording of a player's sink asks for: as short as the player's own request, never
// shorter. The lag to the sound is measured to a block of the sink, and the sink's graph runs
// at the shortest request of its clients, so the path stays as the player alone makes it. SDL
// asks for 512 samples, on PipeWire's native driver for 1024; the game's stream on PipeWire's
// pulse server for blocks of 512.
constexpr int shortRecordingLatencyMs = 11;
int RecordingLatencyMs(testing::AudioClient client) {
    return client == testing::AudioClient::sdlPipeWire ? 22 : shortRecordingLatencyMs;
}
// The targets for the lag from the screen event to the first sample of its sound.
constexpr double lagMedianTargetMs = 45.0;
constexpr double lagWorstTargetMs = 80.0;

struct PhraseHeard {
    double startSample = 0;
    double changeSample = 0;  // pairs: where the second tone begins
    double lengthMs = 0;
    std::vector<double> gapsMs;
};

struct HeardSession {
    std::vector<PhraseHeard> pairs;
    std::vector<PhraseHeard> sweeps;
    int others = 0;  // phrases that are neither
};

double Ms(double samples) {
    return samples * 1000.0 / testing::PulseServer::sampleRateHz;
}

bool Exact(const PhraseHeard& phrase, double expectedMs) {
    return phrase.gapsMs.empty() && std::abs(phrase.lengthMs - expectedMs) <= exactMs;
}

// The phrases heard between two positions of the recording, told apart by their tones: the
// computer's two tones begin at 523 Hz, a sweep has 64 tones.
HeardSession Classify(const testing::Recording& recording, std::size_t from, std::size_t to) {
    const std::span<const std::int16_t> samples =
        std::span(recording.samples).subspan(from, to - from);
    HeardSession session;
    for (const testing::HeardPhrase& phrase : testing::ReadPhrases(
             samples, recording.sampleRateHz, amplitude, 0.15 * recording.sampleRateHz)) {
        PhraseHeard heard;
        heard.startSample = phrase.StartSample() + static_cast<double>(from);
        heard.lengthMs = Ms(phrase.LengthSamples());
        for (const double gap : phrase.gapSamples) {
            heard.gapsMs.push_back(Ms(gap));
        }
        const std::int32_t first = phrase.tones.front().divisor;
        if (phrase.tones.size() >= 32 && std::abs(first - 2281) > 2) {
            session.sweeps.push_back(heard);
        } else if (phrase.tones.size() <= 4 && heard.lengthMs < 2 * pairMs) {
            heard.changeSample =
                phrase.tones.size() > 1
                    ? phrase.tones[1].startSample + static_cast<double>(from)
                    : heard.startSample + 3 * 2048 * recording.sampleRateHz / timerHz;
            session.pairs.push_back(heard);
        } else {
            ++session.others;
        }
    }
    return session;
}

std::string Faults(const std::vector<PhraseHeard>& phrases, double expectedMs, const char* what) {
    std::string text;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const PhraseHeard& p = phrases[i];
        if (Exact(p, expectedMs)) {
            continue;
        }
        text += std::string(text.empty() ? "" : "; ") + what + " " + std::to_string(i + 1) + " " +
                Fixed(p.lengthMs, 2) + " ms (" + (p.lengthMs >= expectedMs ? "+" : "") +
                Fixed(p.lengthMs - expectedMs, 2) + ")";
        if (!p.gapsMs.empty()) {
            text += ", " + std::to_string(p.gapsMs.size()) + " silences:";
            for (const double gap : p.gapsMs) {
                text += ' ';
                text += Fixed(gap, 1);
            }
            text += " ms";
        }
    }
    return text.empty() ? "none" : text;
}

int CountExact(const std::vector<PhraseHeard>& phrases, double expectedMs) {
    return static_cast<int>(
        std::count_if(phrases.begin(), phrases.end(),
                      [&](const PhraseHeard& p) { return Exact(p, expectedMs); }));
}

std::string Tally(const HeardSession& s) {
    return "sweeps exact " + std::to_string(CountExact(s.sweeps, sweepMs)) + " of " +
           std::to_string(s.sweeps.size()) + ", pairs " +
           std::to_string(CountExact(s.pairs, pairMs)) + " of " + std::to_string(s.pairs.size());
}

double Fraction(const HeardSession& s) {
    const std::size_t all = s.sweeps.size() + s.pairs.size();
    return all == 0
               ? 0.0
               : static_cast<double>(CountExact(s.sweeps, sweepMs) + CountExact(s.pairs, pairMs)) /
                     static_cast<double>(all);
}

struct Segment {
    std::size_t from = 0;
    std::size_t to = 0;
};

std::vector<std::pair<std::string, std::string>> GameEnvironment(
    const std::vector<std::string>& settings) {
    std::vector<std::pair<std::string, std::string>> environment = {{"TERM", "xterm-256color"},
                                                                    {"LC_ALL", "C.UTF-8"}};
    for (const std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        environment.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }
    return environment;
}

// The two play at the same time, each to a sink of its own, so that they meet the same load.
constexpr const char* gameSink = "game";
constexpr const char* referenceSink = "reference";

struct Run {
    Segment game;
    Segment reference;
    ShownMoments shown;
};

Run PlayBoth(const SoundBenchOptions& options, const testing::PulseServer& server,
             testing::AudioClient gameClient, testing::AudioClient referenceClient,
             milliseconds pause, testing::MonitorRecording& gameMonitor,
             testing::MonitorRecording& referenceMonitor) {
    Run run;
    run.game.from = gameMonitor.SampleCount();
    run.reference.from = referenceMonitor.SampleCount();
    // A pair and a sweep take the reference 2.4 s; a game with its pauses, about twice that.
    test::ChildProcess::Options playerOptions;
    playerOptions.environment =
        test::EnvironmentWith(server.ClientEnvironment(referenceSink, referenceClient));
    test::ChildProcess player({options.referencePlayer, std::to_string(2 * options.phrases)},
                              playerOptions);
    {
        PtySession game({options.game},
                        GameEnvironment(server.ClientEnvironment(gameSink, gameClient)));
        run.shown = PlayForSound(game, options.phrases, pause);
        game.WaitFor(ShowsStarterPrompt, 5000ms);
        game.Send("0\r");
        game.WaitExit(5000ms);
    }
    if (player.WaitEnd(60s) != 0) {
        throw std::runtime_error("the reference player failed");
    }
    gameMonitor.RecordFor(300ms, 10s);
    referenceMonitor.RecordFor(300ms, 10s);
    run.game.to = gameMonitor.SampleCount();
    run.reference.to = referenceMonitor.SampleCount();
    return run;
}

// How far the sound lags the screen: from each mark shown to its tone heard, matched by time.
std::vector<double> Lags(const std::vector<Clock::time_point>& shown,
                         const std::vector<PhraseHeard>& phrases,
                         const testing::Recording& recording, bool byChange) {
    std::vector<double> lags;
    for (const Clock::time_point at : shown) {
        std::optional<double> best;
        for (const PhraseHeard& phrase : phrases) {
            const Clock::time_point heard =
                recording.TimeOf(byChange ? phrase.changeSample : phrase.startSample);
            const double lag = std::chrono::duration<double, std::milli>(heard - at).count();
            if (lag > -100.0 && lag < 200.0 && (!best || std::abs(lag) < std::abs(*best))) {
                best = lag;
            }
        }
        if (best) {
            lags.push_back(*best);
        }
    }
    return lags;
}

std::string Spread(std::vector<double> values) {
    if (values.empty()) {
        return "none matched";
    }
    std::sort(values.begin(), values.end());
    return "median " + Fixed(values[values.size() / 2], 1) + " ms, from " +
           Fixed(values.front(), 1) + " to " + Fixed(values.back(), 1) + " ms (" +
           std::to_string(values.size()) + ")";
}

// A sound server that takes connections and never answers them, as one that hangs does: the
// speaker's open waits on it for as long as the client library lets it.
class SilentServer {
public:
    SilentServer() {
        folder_ =
            std::filesystem::temp_directory_path() / ("noughts-silent-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "native").string();
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 ||
            bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 16) != 0) {
            throw std::runtime_error("cannot make a silent sound server: " +
                                     std::string(std::strerror(errno)));
        }
    }
    ~SilentServer() {
        close(fd_);
        std::filesystem::remove_all(folder_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Address() const { return "unix:" + path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
    int fd_ = -1;
};

// From the key that leaves at the first prompt (Ctrl+C, then a key at "Hit any key") to the
// end of the program's output, which comes when the process has ended.
std::optional<double> LeaveAtFirstPrompt(
    const std::string& program, const std::vector<std::pair<std::string, std::string>>& env) {
    PtySession game({program}, env);
    if (!game.WaitFor(ShowsStrengthPrompt, 5000ms)) {
        return std::nullopt;
    }
    game.Send("\x03");
    const auto hit = [](const test::VtScreen& s) {
        for (int row = 1; row <= s.Rows(); ++row) {
            if (s.RowContains(row, "Hit any key")) {
                return true;
            }
        }
        return false;
    };
    if (!game.WaitFor(hit, 5000ms)) {
        return std::nullopt;
    }
    // The console discards what is typed during its short pause after the break.
    game.ReadFor(800ms);
    const Clock::time_point key = game.Send(" ");
    game.WaitFor([](const test::VtScreen&) { return false; }, 5000ms);
    const Clock::time_point ended = Clock::now();
    if (!game.Ended() || game.WaitExit(5000ms) != 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(ended - key).count();
}

int MeasureLeaving(const SoundBenchOptions& options) {
    const SilentServer silent;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const std::vector<Case> cases = {
        {"SDL's dummy driver", GameEnvironment({"SDL_AUDIODRIVER=dummy"})},
        {"no sound server",
         GameEnvironment({"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:/nonexistent/noughts"})},
        {"a server that never answers",
         GameEnvironment({"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + silent.Address()})},
        {"the speaker's own stream and a server that never answers",
         GameEnvironment({"SDL_AUDIODRIVER=", "PULSE_SERVER=" + silent.Address()})},
    };
    std::vector<double> medians;
    for (const Case& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            if (const auto ms = LeaveAtFirstPrompt(options.game, c.env)) {
                times.push_back(*ms);
            }
        }
        if (times.empty()) {
            Print({"exit-at-first-prompt", "n/a", std::string("no exit with ") + c.name, "",
                   Verdict::failed});
            return 1;
        }
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
        Note(std::string("exit-at-first-prompt: with ") + c.name + ", median " +
             Fixed(medians.back(), 2) + " ms, worst " + Fixed(times.back(), 2) + " ms of " +
             std::to_string(times.size()));
    }
    const double worstExtra = std::max({medians[1], medians[2], medians[3]}) - medians[0];
    Print({"exit-at-first-prompt", Fixed(medians[2], 1) + " ms with a server that never answers",
           "dummy driver " + Fixed(medians[0], 1) + " ms, no server " + Fixed(medians[1], 1) +
               " ms, own stream " + Fixed(medians[3], 1) + " ms",
           "no wait for the device", worstExtra < 10.0 ? Verdict::ok : Verdict::miss});
    return 0;
}

// A private sound server, how the game plays to it, and the SDL driver of the reference.
struct SoundPath {
    const char* name;
    testing::ServerKind server;
    testing::AudioClient game;
    testing::AudioClient reference;
};

struct Load {
    std::string name;
    std::optional<CpuLoad::Kind> kind;
    int workers = 0;
    milliseconds pause = pauseBeforeMove;
};

int MeasurePath(const SoundBenchOptions& options, const SoundPath& path) {
    const testing::PulseServer server({gameSink, referenceSink}, path.server);
    testing::MonitorRecording gameMonitor(server, gameSink, RecordingLatencyMs(path.game));
    // The reference player asks for 512 samples on every driver.
    testing::MonitorRecording referenceMonitor(server, referenceSink, shortRecordingLatencyMs);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const std::vector<Load> loads = {
        {"quiet", std::nullopt, 0},
        {"quiet-pauses", std::nullopt, 0, longPauseBeforeMove},
        {"busy-all", CpuLoad::Kind::busy, cores},
        {"memory-half", CpuLoad::Kind::memory, cores / 2 + 1},
    };
    std::vector<Run> measured;
    for (const Load& load : loads) {
        std::optional<CpuLoad> running;
        if (load.kind) {
            running.emplace(*load.kind, load.workers);
        }
        measured.push_back(PlayBoth(options, server, path.game, path.reference, load.pause,
                                    gameMonitor, referenceMonitor));
    }
    const testing::Recording gameRecording = gameMonitor.Snapshot();
    const testing::Recording referenceRecording = referenceMonitor.Snapshot();

    int failures = 0;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const Load& load = loads[i];
        const HeardSession reference =
            Classify(referenceRecording, measured[i].reference.from, measured[i].reference.to);
        const HeardSession game =
            Classify(gameRecording, measured[i].game.from, measured[i].game.to);
        const std::string name = std::string("sound-") + path.name + "-" + load.name;
        if (!measured[i].shown.failure.empty()) {
            Print({name, "n/a", "the game: " + measured[i].shown.failure, "", Verdict::failed});
            ++failures;
            continue;
        }
        const std::string under =
            (load.kind ? CpuLoad::Describe(*load.kind, load.workers) : std::string("no load")) +
            ", " + std::to_string(load.pause.count()) + " ms before each move";
        Print({name, "game " + Tally(game), "reference " + Tally(reference),
               "at least the reference's",
               Fraction(game) >= Fraction(reference) ? Verdict::ok : Verdict::miss});
        Note(name + " (" + under + "): the game's faults: " +
             Faults(game.sweeps, sweepMs, "sweep") + "; " + Faults(game.pairs, pairMs, "pair"));
        Note(name + ": the reference's faults: " + Faults(reference.sweeps, sweepMs, "sweep") +
             "; " + Faults(reference.pairs, pairMs, "pair"));
        if (game.others + reference.others > 0) {
            Note(name + ": " + std::to_string(game.others) + " phrases of the game and " +
                 std::to_string(reference.others) +
                 " of the reference were neither pair nor sweep");
        }
        const std::vector<double> pairLags =
            Lags(measured[i].shown.answers, game.pairs, gameRecording, true);
        const std::vector<double> sweepLags =
            Lags(measured[i].shown.banners, game.sweeps, gameRecording, false);
        std::vector<double> all = pairLags;
        all.insert(all.end(), sweepLags.begin(), sweepLags.end());
        std::sort(all.begin(), all.end());
        if (all.empty()) {
            Print({name + "-lag", "n/a", "no sound matched to the screen", "", Verdict::failed});
            ++failures;
        } else {
            const double median = all[all.size() / 2];
            const bool within =
                all.front() >= 0.0 && median <= lagMedianTargetMs && all.back() <= lagWorstTargetMs;
            Print({name + "-lag",
                   "median " + Fixed(median, 1) + " ms, worst " + Fixed(all.back(), 1) +
                       " ms, earliest " + Fixed(all.front(), 1) + " ms after the screen",
                   std::to_string(all.size()) + " sounds",
                   "never before, median 45 ms, worst 80 ms",
                   within ? Verdict::ok : Verdict::miss});
        }
        Note(name + ": the computer's o to its 196 Hz tone heard: " + Spread(pairLags) +
             "; a win's first banner write to its first tone heard: " + Spread(sweepLags));
    }
    return failures;
}

}  // namespace

int RunSoundBench(const SoundBenchOptions& options) {
    const std::vector<SoundPath> paths = {
        {"stream-pulseaudio", testing::ServerKind::pulseAudio, testing::AudioClient::pulseStream,
         testing::AudioClient::sdlPulseAudio},
        {"stream-pipewire", testing::ServerKind::pipeWire, testing::AudioClient::pulseStream,
         testing::AudioClient::sdlPulseAudio},
        {"sdl-pulseaudio", testing::ServerKind::pulseAudio, testing::AudioClient::sdlPulseAudio,
         testing::AudioClient::sdlPulseAudio},
        {"sdl-pipewire-pulse", testing::ServerKind::pipeWire, testing::AudioClient::sdlPulseAudio,
         testing::AudioClient::sdlPulseAudio},
        {"sdl-pipewire-native", testing::ServerKind::pipeWire, testing::AudioClient::sdlPipeWire,
         testing::AudioClient::sdlPipeWire},
    };
    int failures = 0;
    for (const SoundPath& path : paths) {
        if (options.path.empty() || options.path == path.name) {
            failures += MeasurePath(options, path);
        }
    }
    failures += MeasureLeaving(options);
    return failures;
}

}  // namespace noughts::bench
