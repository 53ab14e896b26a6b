// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/server_idle.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/game_script.hpp"
#include "bench/process_stats.hpp"
#include "bench/pty_session.hpp"
#include "bench/report.hpp"
#include "tests/sound/pulse_server.hpp"

namespace noughts::bench {

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// The programs of a private server that serve sound (not its session bus).
constexpr std::array serverPrograms = {"pulseaudio", "pipewire", "pipewire-pulse", "wireplumber"};

// This process's children that are programs of a sound server: the servers it started.
std::vector<pid_t> ServerProcesses() {
    // Goes through the numeric names in /proc and keeps direct children only, so a sound server
    // that the desktop runs for itself stays out of the figures.
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold spaces, so it is read up to the last ')'.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        // A process that ended after the directory was listed gives an empty line, which has no
        // parentheses and is passed over.
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        const std::string program = line.substr(open + 1, close - open - 1);
        char state = 0;
        pid_t parent = 0;
        // The scan starts just after the name: from " S 40" it takes the state S, read only to
        // step over it, and the parent 40.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 ||
            parent != getpid()) {
            continue;
        }
        // The kernel cuts this name to 15 characters. The longest one looked for, pipewire-pulse,
        // has 14; a name over 15 would never match.
        if (std::find(serverPrograms.begin(), serverPrograms.end(), program) !=
            serverPrograms.end()) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

struct ServerCost {
    double cpuMsPerMinute = 0;
    double wakeupsPerMinute = 0;
    // Each program's share, for the notes.
    std::string programs;
};

std::string ProgramName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Every thread of the server's programs over `span`.
ServerCost MeasureServer(milliseconds span, const std::function<void(milliseconds)>& wait) {
    const std::vector<pid_t> processes = ServerProcesses();
    if (processes.empty()) {
        throw std::runtime_error("the sound server's programs are not found");
    }
    // One entry per process, in the order of `processes`; the loop after the wait pairs them by
    // index. A program started during the span is not counted.
    std::vector<std::vector<ThreadSample>> before;
    for (const pid_t pid : processes) {
        before.push_back(SampleThreads(pid));
    }
    const Clock::time_point start = Clock::now();
    wait(span);
    ServerCost cost;
    // Uses the time that really passed, not `span`, since a wait may overrun. Over 30 s, or 0.5
    // minutes, 20 ms of processor time becomes 40 ms a minute.
    const double minutes = S(Clock::now() - start) / 60.0;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const std::vector<ThreadSample> used = Difference(before[i], SampleThreads(processes[i]));
        const double cpuMs = Ms(TotalCpu(used)) / minutes;
        const double wakeups = static_cast<double>(TotalRuns(used)) / minutes;
        cost.cpuMsPerMinute += cpuMs;
        cost.wakeupsPerMinute += wakeups;
        cost.programs += (cost.programs.empty() ? "" : "; ") + ProgramName(processes[i]) + " " +
                         Fixed(cpuMs, 0) + " ms, " + Fixed(wakeups, 0);
    }
    return cost;
}

std::string Describe(const ServerCost& cost) {
    return Fixed(cost.cpuMsPerMinute, 0) + " ms CPU, " + Fixed(cost.wakeupsPerMinute, 0) +
           " wake-ups a minute";
}

// Measures one server twice, first with no client and then beside the idle game, so that the
// server is its own reference. Returns 1 only when the game shows no prompt; a figure over its
// limit prints as a miss and still returns 0.
int MeasureOn(const std::string& game, milliseconds span, testing::ServerKind kind,
              const std::string& name) {
    // Declared before the session, so it is destroyed after it: the server outlives the game that
    // plays through it.
    const testing::PulseServer server({"game"}, kind);
    // The server's start-up is over before anything is counted.
    std::this_thread::sleep_for(2s);
    const ServerCost alone =
        MeasureServer(span, [](milliseconds spell) { std::this_thread::sleep_for(spell); });

    std::vector<std::pair<std::string, std::string>> environment = {{"TERM", "xterm-256color"},
                                                                    {"LC_ALL", "C.UTF-8"}};
    for (const std::string& setting :
         server.ClientEnvironment("game", testing::AudioClient::pulseStream)) {
        // Splits at the first '=' only, so a value that holds one stays whole: A=b=c gives the
        // name A and the value b=c.
        const std::size_t equals = setting.find('=');
        environment.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }
    PtySession session({game}, environment);
    if (!session.WaitFor(ShowsStrengthPrompt, 5000ms)) {
        Print({name, "n/a", "the game did not show its first prompt", "", Verdict::failed});
        return 1;
    }
    // A refused answer beeps: the one sound, then the prompt waits. The game's stream stays a
    // while after a key (3 s in the speaker of its own); that is over before anything is
    // counted.
    session.Send("x\r");
    // Reads on for 4 s, longer than the 3 s for which the stream stays, and keeps the terminal
    // drained meanwhile.
    session.ReadFor(4000ms);
    // The game's own threads are sampled around the whole server measurement, so both cover the
    // same idle spell. The game's use goes only into the note and has no part in the verdict.
    const std::vector<ThreadSample> gameBefore = SampleThreads(session.Pid());
    const ServerCost beside =
        MeasureServer(span, [&session](milliseconds spell) { session.ReadFor(spell); });
    const std::vector<ThreadSample> gameUsed = Difference(gameBefore, SampleThreads(session.Pid()));
    // Both limits must hold. The fixed part keeps a nearly idle server from missing over a few
    // stray wake-ups: 20 ms alone allows 35 ms beside the game, and 100 wake-ups allow 185.
    const bool same = beside.cpuMsPerMinute <= alone.cpuMsPerMinute * 1.25 + 10.0 &&
                      beside.wakeupsPerMinute <= alone.wakeupsPerMinute * 1.25 + 60.0;
    Print({name, Describe(beside) + " with the game idle", "no client " + Describe(alone),
           "as with no client", same ? Verdict::ok : Verdict::miss});
    Note(name + ": a minute's processor time and wake-ups of each program, with the game idle: " +
         beside.programs + "; with no client: " + alone.programs +
         "; the game itself: " + Fixed(Ms(TotalCpu(gameUsed)) / (S(span) / 60.0), 1) + " ms, " +
         Fixed(static_cast<double>(TotalRuns(gameUsed)) / (S(span) / 60.0), 0));
    return 0;
}

}  // namespace

int MeasureServerIdle(const std::string& game, milliseconds span) {
    // C++ does not fix which operand runs first, so either server may be measured before the
    // other. That does no harm, as each call starts its own server and ends it before returning.
    // The sum is 0 to 2.
    return MeasureOn(game, span, testing::ServerKind::pulseAudio, "server-idle-pulseaudio") +
           MeasureOn(game, span, testing::ServerKind::pipeWire, "server-idle-pipewire");
}

}  // namespace noughts::bench
