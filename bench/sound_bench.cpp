// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sound_bench.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/cpu_load.hpp"
#include "bench/game_script.hpp"
#include "bench/pty_session.hpp"
#include "bench/report.hpp"
#include "bench/sound_heard.hpp"
#include "bench/sound_session.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::bench {

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// A pause longer than the usual one (pauseBeforeMove) is past the speaker's quiet spell, after
// which the device has closed and the next sound waits for it to open again.
constexpr milliseconds longPauseBeforeMove{800};

// Plays the game and a reference player at the same time on a private sound server, records the
// sink of each, and compares what was heard under several processor loads. PlayBoth runs one load
// and marks where its sound lies in the two recordings; MeasurePath does this for every load first
// and only then classifies the marked parts and sets the game's against its screen. A separate
// measurement times how quickly the game leaves at its first prompt with different sound set-ups.
// RunSoundBench goes through the chosen paths, then the leaving, and adds up the failures.
struct Segment {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Builds the game's settings from NAME=VALUE strings, each of which must hold a '='. The split is
// at the first one, so a value may contain more: "A=b=c" gives A and "b=c".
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

// What one load left behind. The segments are sample positions in recordings that run on through
// all the loads, so they mean something only together with the recording of the same sink.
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
    // Both starts are marked before either program runs, so that the first sound of each falls
    // inside its segment.
    run.game.from = gameMonitor.SampleCount();
    run.reference.from = referenceMonitor.SampleCount();
    // A pair and a sweep take the reference 2.4 s; a game with its pauses, about twice that.
    test::ChildProcess::Options playerOptions;
    playerOptions.environment =
        test::EnvironmentWith(server.ClientEnvironment(referenceSink, referenceClient));
    test::ChildProcess player({options.referencePlayer, std::to_string(2 * options.phrases)},
                              playerOptions);
    {
        // The session lives in a block of its own, so the game's terminal is gone before the wait
        // for the player below.
        PtySession game({options.game},
                        GameEnvironment(server.ClientEnvironment(gameSink, gameClient)));
        run.shown = PlayForSound(game, options.phrases, pause);
        // The answer that ends the game must not be sent before the game asks for it. A time-out
        // in these last steps does not throw; what went wrong while playing is kept in run.shown.
        game.WaitFor(ShowsStarterPrompt, 5000ms);
        game.Send("0\r");
        game.WaitExit(5000ms);
    }
    // The comparison is also true for an empty result, so a player still running after 60 s counts
    // as failed, just like one with a status other than 0.
    if (player.WaitEnd(60s) != 0) {
        throw std::runtime_error("the reference player failed");
    }
    // Sound may still be on its way to the sinks when the programs have ended. The ends are marked
    // only after this further recording, so the last phrase is not cut off.
    gameMonitor.RecordFor(300ms, 10s);
    referenceMonitor.RecordFor(300ms, 10s);
    run.game.to = gameMonitor.SampleCount();
    run.reference.to = referenceMonitor.SampleCount();
    return run;
}

// A sound server that takes connections and never answers them, as one that hangs does: the
// speaker's open waits on it for as long as the client library lets it.
class SilentServer {
public:
    SilentServer() {
        // The process number keeps two benches that run at the same time apart.
        folder_ =
            std::filesystem::temp_directory_path() / ("noughts-silent-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "native").string();
        // Close-on-exec keeps the listening socket out of the programs that the bench starts.
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte less than the field, so that the zero left by the initialisation above ends the
        // path.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        // listen is enough for a client to connect: the kernel completes the connection and queues
        // it. As nothing here calls accept or reads, the client's first request stays unanswered.
        if (fd_ < 0 ||
            bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 16) != 0) {
            throw std::runtime_error("cannot make a silent sound server: " +
                                     std::string(std::strerror(errno)));
        }
    }
    // Closing a Unix socket leaves its file behind, so the folder is removed with it.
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
    // Every step below that does not happen in time gives nullopt, so a time is returned only for
    // a run that went through to a normal exit.
    PtySession game({program}, env);
    if (!game.WaitFor(ShowsStrengthPrompt, 5000ms)) {
        return std::nullopt;
    }
    // The byte that a terminal sends for Ctrl+C.
    game.Send("\x03");
    const auto hit = [](const test::VtScreen& s) {
        // Screen rows count from 1, so the last one is Rows() itself.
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
    // Send returns the time just before its write, which is where the measured span begins.
    const Clock::time_point key = game.Send(" ");
    // A condition that never holds makes WaitFor read on until the output ends or the time is up.
    // Both return nothing, so Ended() below tells them apart.
    game.WaitFor([](const test::VtScreen&) { return false; }, 5000ms);
    // Taken before WaitExit, so that collecting the exit status is not part of the time.
    const Clock::time_point ended = Clock::now();
    if (!game.Ended() || game.WaitExit(5000ms) != 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(ended - key).count();
}

// Compares the time to leave under four sound set-ups, with the dummy driver as the baseline.
// Returns 1 as soon as one set-up yields no time at all; a missed target is printed but still
// returns 0.
int MeasureLeaving(const SoundBenchOptions& options) {
    // Declared first because two of the cases hold its address; it has to stay up until the last
    // of their runs is over.
    const SilentServer silent;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
    };
    // The order matters: the medians are stored in this order and picked by position below, 0 for
    // the dummy driver, 1 for no server, 2 and 3 for the silent one.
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
            // A run that fails is left out, so the median may rest on fewer than five; the note
            // gives how many there were.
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
        // The times are sorted, so with five this is the third, and with four the upper of the
        // middle two.
        medians.push_back(times[times.size() / 2]);
        Note(std::string("exit-at-first-prompt: with ") + c.name + ", median " +
             Fixed(medians.back(), 2) + " ms, worst " + Fixed(times.back(), 2) + " ms of " +
             std::to_string(times.size()));
    }
    // Only the time above the baseline counts, since the game needs some time to end in any case.
    // Medians of 30, 31, 33 and 32 ms give 3 ms, which is under the limit of 10.
    const double worstExtra = std::max({medians[1], medians[2], medians[3]}) - medians[0];
    Print({"exit-at-first-prompt", Fixed(medians[2], 1) + " ms with a server that never answers",
           "dummy driver " + Fixed(medians[0], 1) + " ms, no server " + Fixed(medians[1], 1) +
               " ms, own stream " + Fixed(medians[3], 1) + " ms",
           "no wait for the device", worstExtra < 10.0 ? Verdict::ok : Verdict::miss});
    return 0;
}

// A private sound server, how the game plays to it, and the SDL driver of the reference.
struct SoundPath {
    // Part of each figure's name, and what options.path is compared with to run one path alone.
    const char* name;
    testing::ServerKind server;
    testing::AudioClient game;
    testing::AudioClient reference;
};

// What runs beside the two players, and how long the game pauses before a move. Without a kind no
// load is started and the number of workers is not used.
struct Load {
    std::string name;
    std::optional<CpuLoad::Kind> kind;
    int workers = 0;
    milliseconds pause = pauseBeforeMove;
};

// Measures one path under every load. The playing comes first and the evaluation after it, so that
// classifying and printing do not disturb a run. Returns the failures, to which a game that could
// not be played through adds one.
int MeasurePath(const SoundBenchOptions& options, const SoundPath& path) {
    // Declared before the two monitors, which are built on it, so it is also destroyed after them.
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
        // Lives for one turn of the loop, so each load covers the whole of its own run and is gone
        // before the next begins.
        std::optional<CpuLoad> running;
        if (load.kind) {
            running.emplace(*load.kind, load.workers);
        }
        measured.push_back(PlayBoth(options, server, path.game, path.reference, load.pause,
                                    gameMonitor, referenceMonitor));
    }
    // Taken once after the last run; the positions kept in `measured` point into these two.
    const testing::Recording gameRecording = gameMonitor.Snapshot();
    const testing::Recording referenceRecording = referenceMonitor.Snapshot();

    int failures = 0;
    // The runs were stored in the order of the loads, so one index serves both lists.
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const Load& load = loads[i];
        const HeardSession reference =
            Classify(referenceRecording, measured[i].reference.from, measured[i].reference.to);
        const HeardSession game =
            Classify(gameRecording, measured[i].game.from, measured[i].game.to);
        const std::string name = std::string("sound-") + path.name + "-" + load.name;
        // A game that got stuck has no complete sound to judge, so neither the comparison nor the
        // lag is printed for it.
        if (!measured[i].shown.failure.empty()) {
            Print({name, "n/a", "the game: " + measured[i].shown.failure, "", Verdict::failed});
            ++failures;
            continue;
        }
        const std::string under =
            (load.kind ? CpuLoad::Describe(*load.kind, load.workers) : std::string("no load")) +
            ", " + std::to_string(load.pause.count()) + " ms before each move";
        // The game is held to what the reference achieved in the same run, not to a fixed share,
        // because the load strikes both. A miss shows in the table but does not add to the
        // failures.
        Print({name, "game " + Tally(game), "reference " + Tally(reference),
               "at least the reference's",
               Fraction(game) >= Fraction(reference) ? Verdict::ok : Verdict::miss});
        Note(name + " (" + under + "): the game's faults: " + Faults(game));
        Note(name + ": the reference's faults: " + Faults(reference));
        if (game.others + reference.others > 0) {
            Note(name + ": " + std::to_string(game.others) + " phrases of the game and " +
                 std::to_string(reference.others) +
                 " of the reference were neither pair nor sweep");
        }
        // Sets the moments at which answers and banners appeared on the screen against the phrases
        // heard from the game, for the lag between sight and sound.
        const ScreenToSound lags = MatchToScreen(measured[i].shown.answers,
                                                 measured[i].shown.banners, game, gameRecording);
        failures += PrintLag(name + "-lag", lags);
        Note(name + ": " + LagSources(lags));
    }
    return failures;
}

}  // namespace

int RunSoundBench(const SoundBenchOptions& options) {
    // In the first two paths the game plays through a stream of its own while the reference uses
    // SDL's PulseAudio driver. In the other three both use the same SDL driver, so the driver is
    // no difference between them.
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
        // An empty option selects every path; a name that matches none leaves only the measurement
        // of leaving.
        if (options.path.empty() || options.path == path.name) {
            failures += MeasurePath(options, path);
        }
    }
    // Runs whichever path was chosen, since it needs none of the private servers.
    failures += MeasureLeaving(options);
    return failures;
}

}  // namespace noughts::bench
