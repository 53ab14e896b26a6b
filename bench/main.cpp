// SPDX-License-Identifier: GPL-2.0-or-later

// Plays scripted sessions of the game in a pseudo-terminal and prints one line per figure, each
// against a reference measured in the same run or against a fixed limit. Usage:
//   noughts_bench [--quick] [--audio-driver NAME] [--no-sound | --sound-only]
//                 [--sound-path stream-pulseaudio|stream-pipewire|sdl-pulseaudio|
//                               sdl-pipewire-pulse|sdl-pipewire-native|server-idle|sdl-disk]
//                 [path of the noughts program]
// --quick shortens the idle measurements from 10 s to 2 s and plays fewer phrases, for a trial
// run; --audio-driver sets SDL_AUDIODRIVER for the game (default dummy; a name SDL does not
// know leaves the game without a device). The sound as heard is measured last, through private
// sound servers (sound_bench.hpp); --no-sound leaves it out, --sound-only measures it alone,
// --sound-path measures one path of the five (server-idle: only the servers' own cost while the
// game idles beside them, measured after the sound paths). Notes on how each figure came about
// go to standard error.
//
// How the figures are taken:
// - Processor time is the scheduler's run time of every thread of the game (schedstat, in
//   nanoseconds), summed; the reference is a child that polls a terminal without blocking.
// - Times on the screen are the moments the reads of the terminal returned the chunk after
//   which a cell showed the awaited glyph; the reader sits in ppoll the rest of the time.
// - The output reference: for every chunk of output that changed a cell, the bytes of a full
//   repaint of the 80 x 25 screen as it then stood, with an SGR sequence at every change of
//   colours. Updates that arrive together count once, so the ratio printed is a lower bound.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/game_script.hpp"
#include "bench/polling_reference.hpp"
#include "bench/process_stats.hpp"
#include "bench/pty_session.hpp"
#include "bench/report.hpp"
#include "bench/sdl_speaker_timing.hpp"
#include "bench/server_idle.hpp"
#include "bench/sound_bench.hpp"

#ifndef NOUGHTS_BENCH_DEFAULT_GAME
#define NOUGHTS_BENCH_DEFAULT_GAME "noughts"
#endif
#ifndef NOUGHTS_BENCH_TONE_REFERENCE
#define NOUGHTS_BENCH_TONE_REFERENCE "noughts_bench_tone_reference"
#endif

namespace noughts::bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

struct Options {
    std::string game = NOUGHTS_BENCH_DEFAULT_GAME;
    milliseconds idle{10000};
    int responseKeys = 200;
    // SDL's dummy driver by default: an audio device that plays nowhere, so that the figures
    // include the sound output's own cost on any machine.
    std::string audioDriver = "dummy";
    bool otherFigures = true;
    bool sound = true;
    int soundPhrases = 8;
    std::string soundPath;  // empty: every sound path
    // How long a sound server's idle cost is counted, with the game beside it and without.
    milliseconds serverIdle{60000};
};

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment GameEnvironment(const Options& options) {
    return {{"TERM", "xterm-256color"},
            {"LC_ALL", "C.UTF-8"},
            {"SDL_AUDIODRIVER", options.audioDriver}};
}

// ---- Start-up

struct Startup {
    Clock::duration toPrompt{};
    std::optional<long> residentKiB;
    bool audioThreadSeen = false;
};

bool HasAudioThread(pid_t pid) {
    for (const ThreadSample& thread : SampleThreads(pid)) {
        if (thread.name.rfind("SDLAudio", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The same start of a process in a new terminal, for a program that writes one line at once:
// the part of the start-up that is not the game's own.
Clock::duration BareStart(const Options& options) {
    std::vector<Clock::duration> times;
    for (int i = 0; i < 5; ++i) {
        PtySession bare({"/bin/sh", "-c", "echo ready; read line"}, GameEnvironment(options));
        const auto ready = bare.WaitFor(
            [](const test::VtScreen& s) { return s.RowContains(1, "ready"); }, seconds(5));
        if (ready) {
            times.push_back(*ready - bare.Started());
        }
        bare.Send("\r");
        bare.WaitExit(seconds(2));
    }
    return Median(times);
}

// How late a timed wait in the kernel ends on this machine, as the game's waits for its tones
// do: the mean overshoot of ppoll timeouts of one half clock tick.
Clock::duration TimerOversleep() {
    constexpr int samples = 20;
    const auto length = std::chrono::nanoseconds(27'463'700);
    Clock::duration late{};
    for (int i = 0; i < samples; ++i) {
        const Clock::time_point start = Clock::now();
        timespec timeout{0, static_cast<long>(length.count())};
        ppoll(nullptr, 0, &timeout, nullptr);
        late += Clock::now() - start - length;
    }
    return late / samples;
}

// ---- Idle

struct IdleCost {
    nanoseconds cpu{0};
    Clock::duration wall{};
    std::uint64_t wakeups = 0;
    std::size_t bytes = 0;
    std::vector<ThreadSample> threads;
};

IdleCost MeasureIdle(PtySession& game, milliseconds span) {
    game.ReadFor(milliseconds(500));
    IdleCost cost;
    const std::size_t bytesBefore = game.Counters().bytes;
    const auto before = SampleThreads(game.Pid());
    const Clock::time_point start = Clock::now();
    game.ReadFor(span);
    const auto after = SampleThreads(game.Pid());
    cost.wall = Clock::now() - start;
    cost.threads = Difference(before, after);
    cost.cpu = TotalCpu(cost.threads);
    cost.wakeups = TotalRuns(cost.threads);
    cost.bytes = game.Counters().bytes - bytesBefore;
    return cost;
}

void PrintIdle(const std::string& name, const IdleCost& idle, const PollingCost& polling) {
    const double share = S(idle.cpu) / S(idle.wall);
    const double pollingShare = S(polling.cpu) / S(polling.wall);
    Print({name, Percent(share) + " of a core",
           "ratio to polling loop " + Significant(share / pollingShare, 3), "target <0.1%",
           share < 0.001 ? Verdict::ok : Verdict::miss});
    Note(name + ": " + Fixed(Ms(idle.cpu), 3) + " ms of processor time in " +
         Fixed(S(idle.wall), 2) + " s, " +
         Fixed(static_cast<double>(idle.wakeups) / S(idle.wall), 1) + " wake-ups/s, " +
         std::to_string(idle.bytes) + " bytes written");
    for (const ThreadSample& thread : idle.threads) {
        Note("  thread " + thread.name + " (" + std::to_string(thread.tid) +
             "): " + Fixed(Ms(thread.cpu), 3) + " ms, " +
             Fixed(static_cast<double>(thread.runs) / S(idle.wall), 1) + " wake-ups/s");
    }
}

// ---- Response

std::vector<Clock::duration> MeasureResponse(PtySession& game, int keys, std::string& failure) {
    // At the strength prompt, "7" is echoed at row 19, column 46 and Enter refuses it without a
    // beep, blanking that cell again: every key has a visible answer and the prompt stays.
    std::vector<Clock::duration> times;
    for (int i = 0; i < keys; ++i) {
        const bool digit = i % 2 == 0;
        const Clock::time_point sent = game.Send(digit ? "7" : "\r");
        const auto shown = game.WaitFor(
            [digit](const test::VtScreen& s) { return s.GlyphAt(19, 46) == (digit ? U'7' : U' '); },
            seconds(2));
        if (!shown) {
            failure = "no echo of key " + std::to_string(i + 1);
            return times;
        }
        times.push_back(*shown - sent);
        game.ReadFor(milliseconds(3));
    }
    return times;
}

// ---- The session

int Run(const Options& options) {
    int failures = 0;
    std::optional<PtySession> game;
    auto fail = [&failures, &game](const std::string& name, const std::string& why) {
        Print({name, "n/a", why, "", Verdict::failed});
        ++failures;
        if (game) {
            Note("the screen when it failed:");
            for (int row = 1; row <= game->Screen().Rows(); ++row) {
                std::string line = game->Screen().TextAt(row, 1, game->Screen().Columns());
                line.append("|");
                Note(line);
            }
        }
    };

    const PollingCost polling = MeasurePollingLoop(options.idle);
    Note("polling loop: " + Fixed(Ms(polling.cpu), 1) + " ms of processor time in " +
         Fixed(S(polling.wall), 2) + " s");
    const Clock::duration bareStart = BareStart(options);
    const Clock::duration oversleep = TimerOversleep();
    Note("timed waits on this machine end " + Fixed(Ms(oversleep) * 1000.0, 0) +
         " us late on average (ppoll of 27.46 ms)");

    game.emplace(std::vector<std::string>{options.game}, GameEnvironment(options));
    if (const char* trace = std::getenv("NOUGHTS_BENCH_TRACE")) {
        game->TraceTo(trace);
    }

    // 5. Start-up: the title screen is complete when the strength prompt stands on row 19.
    Startup startup;
    if (const auto prompt = game->WaitFor(ShowsStrengthPrompt, seconds(10))) {
        startup.toPrompt = *prompt - game->Started();
    } else {
        fail("startup", "no strength prompt within 10 s");
        return 1;
    }
    for (int i = 0; i < 150 && !startup.audioThreadSeen; ++i) {
        startup.audioThreadSeen = HasAudioThread(game->Pid());
        game->ReadFor(milliseconds(20));
    }
    game->ReadFor(milliseconds(200));
    startup.residentKiB = ResidentKiB(game->Pid());

    const double startMs = Ms(startup.toPrompt);
    Print({"startup", Fixed(startMs, 1) + " ms to the strength prompt",
           "ratio to limit 100 ms " + Fixed(startMs / 100.0, 3) + " (bare start " +
               Fixed(Ms(bareStart), 1) + " ms)",
           "limit 100 ms", startMs < 100.0 ? Verdict::ok : Verdict::miss});
    if (startup.residentKiB) {
        const double mib = static_cast<double>(*startup.residentKiB) / 1024.0;
        Print({"resident-memory",
               Fixed(mib, 1) + " MiB VmRSS" + (startup.audioThreadSeen ? ", audio open" : ""),
               "ratio to limit 64 MiB " + Fixed(mib / 64.0, 3), "limit 64 MiB",
               mib < 64.0 ? Verdict::ok : Verdict::miss});
    }
    if (!startup.audioThreadSeen) {
        Note("resident-memory: no audio thread appeared within 3 s");
    }

    // 1a. Idle at the strength prompt.
    const IdleCost idlePrompt = MeasureIdle(*game, options.idle);
    PrintIdle("idle-cpu-prompt", idlePrompt, polling);

    // 3. Response to keys.
    std::string responseFailure;
    const auto response = MeasureResponse(*game, options.responseKeys, responseFailure);
    if (!responseFailure.empty()) {
        fail("response", responseFailure);
    } else {
        const double median = Ms(Median(response));
        const double worst = Ms(*std::max_element(response.begin(), response.end()));
        Print({"response", "median " + Fixed(median, 3) + " ms, worst " + Fixed(worst, 3) + " ms",
               "ratio to limit 2 ms " + Fixed(median / 2.0, 3) + " (" +
                   std::to_string(response.size()) + " keys)",
               "target median <2 ms", median < 2.0 ? Verdict::ok : Verdict::miss});
    }
    game->ReadFor(milliseconds(100));

    // Strength 1, the player moves first and plays to win, until a win has been played and
    // enough computer answers have been timed.
    OutputCounters counterStart = game->Counters();
    game->Send("1\r");
    std::vector<Clock::duration> markToAnswer;
    std::optional<GameRecord> won;
    std::vector<Clock::duration> sweeps;
    std::vector<Clock::duration> keyToMark;
    for (int round = 0; round < 20; ++round) {
        if (!game->WaitFor(ShowsStarterPrompt, seconds(3))) {
            fail("games", "no who-starts prompt");
            return 1;
        }
        GameRecord record = PlayGame(*game, PlayStyle{}, counterStart);
        if (record.outcome == Outcome::failed) {
            fail("games", record.failure);
            return 1;
        }
        markToAnswer.insert(markToAnswer.end(), record.markToAnswer.begin(),
                            record.markToAnswer.end());
        keyToMark.insert(keyToMark.end(), record.keyToMark.begin(), record.keyToMark.end());
        if (record.sweep) {
            sweeps.push_back(*record.sweep);
        }
        if (record.outcome == Outcome::playerWin && !won) {
            won = record;
        }
        // Stop after a win, so that the idle measurement below always sees the same screen:
        // the three marks of the winning line blinking.
        if (record.outcome == Outcome::playerWin && sweeps.size() >= 3 &&
            markToAnswer.size() >= 12) {
            break;
        }
        game->ReadFor(milliseconds(100));
        counterStart = game->Counters();
        game->Send(" ");
    }

    if (!keyToMark.empty()) {
        Note("response: a move's Enter to its x, median " + Fixed(Ms(Median(keyToMark)), 3) +
             " ms, worst " + Fixed(Ms(*std::max_element(keyToMark.begin(), keyToMark.end())), 3) +
             " ms over " + std::to_string(keyToMark.size()) + " moves");
    }

    // 1b. Idle between games, the winning line blinking on the board.
    const IdleCost idleBetween = MeasureIdle(*game, options.idle);
    PrintIdle("idle-cpu-between", idleBetween, polling);

    // 2. Tone pacing.
    // The sweep: "■YOU" at column 3 is written before the first tone is queued, when the
    // speaker is silent, so the first of the 64 tones starts with it. Each PlayTone returns
    // when the tone before has ended, so the write that follows call k comes when tone k - 1
    // ends; the write at column 41 follows the 63rd call: 62 x 16 = 992 periods after the
    // first write. The whole sweep, 64 x 16 periods, is in the same ratio.
    if (!sweeps.empty()) {
        const double exact = 992.0 * playerPeriodS;
        const double measured = S(Median(sweeps));
        PrintToneSweep(measured);
        Note("tone-sweep-64: first banner write to last " + Fixed(measured * 1000.0, 3) +
             " ms = " + Fixed(measured / playerPeriodS, 1) +
             " player periods, exactly 992 = " + Fixed(exact * 1000.0, 3) + " ms (median of " +
             std::to_string(sweeps.size()) + " wins)");
    } else {
        fail("tone-sweep-64", "no game won by the player");
    }
    // The first computer tone: PlayTone(523, 0.1) queues 3 periods (5.15 ms) right after the
    // player's `x` is shown; PlayTone(196, 0.5) returns when that tone has ended, and the `o`
    // follows. So the `o` comes 3 periods (5.15 ms) after the `x`: that interval is what the
    // 523 Hz tone's length shows on the screen. The kernel's timer wakes the game a little
    // late (about 0.1 to 0.3 ms on virtual machines), which this short interval shows fully.
    if (!markToAnswer.empty()) {
        const double exact = 3.0 * playerPeriodS;
        const double measured = S(Median(markToAnswer));
        Print({"tone-523Hz", "x to o " + Fixed(measured * 1000.0, 3) + " ms",
               "ratio to 5.1493 ms (3 periods) " + Fixed(measured / exact, 4), "target within 0.5%",
               Within(measured, exact, 0.005)});
        Note("tone-523Hz: median of " + std::to_string(markToAnswer.size()) +
             " computer moves; the o came " + Fixed(measured / playerPeriodS, 2) +
             " player periods after the x (the tone lasts 3)");
    } else {
        fail("tone-523Hz", "no computer answer timed");
    }

    // 4. Output of the game that the player won.
    if (won) {
        const OutputCounters& out = won->output;
        const double ratio = static_cast<double>(out.fullRepaintBytes) /
                             static_cast<double>(std::max<std::size_t>(out.bytes, 1));
        Print({"output", std::to_string(out.bytes) + " bytes for one game",
               "full repaints " + std::to_string(out.fullRepaintBytes) + " bytes, ratio " +
                   Fixed(ratio, 1),
               "target >=20x fewer", ratio >= 20.0 ? Verdict::ok : Verdict::miss});
        Note("output: " + std::to_string(out.updates) +
             " updates seen (chunks that changed a cell; a lower bound of the screen-changing "
             "operations)");
    }

    // The computer's second tone needs a game that the computer wins: strength 2, the computer
    // moves first and the player never blocks it. Its winning `o` is drawn when the first tone
    // has ended, 3 periods in; "■I" follows at once, and "WIN■" at column 72 after PlayTone(42,
    // 0.5) has waited for the end of the 196 Hz tone: 16 periods after the `o`, exactly the
    // 27.46 ms of that tone.
    game->ReadFor(milliseconds(100));
    game->Send("c");
    std::vector<Clock::duration> secondTones;
    if (game->WaitFor(ShowsStrengthPrompt, seconds(3))) {
        game->ReadFor(milliseconds(50));
        counterStart = game->Counters();
        game->Send("2\r");
        for (int round = 0; round < 30 && secondTones.size() < 5; ++round) {
            if (!game->WaitFor(ShowsStarterPrompt, seconds(3))) {
                break;
            }
            PlayStyle losing;
            losing.tactics = Tactics::lose;
            losing.playerStarts = false;
            GameRecord record = PlayGame(*game, losing, counterStart);
            if (record.outcome == Outcome::failed) {
                Note("computer's game: " + record.failure);
                break;
            }
            if (record.answerToFirstWin) {
                secondTones.push_back(*record.answerToFirstWin);
            }
            game->ReadFor(milliseconds(100));
            counterStart = game->Counters();
            if (secondTones.size() < 5) {
                game->Send(" ");
            }
        }
    }
    if (!secondTones.empty()) {
        const double exact = 16.0 * playerPeriodS;
        const double measured = S(Median(secondTones));
        Print({"tone-196Hz", Fixed(measured * 1000.0, 3) + " ms (o to WIN)",
               "ratio to 16x2048/1193180 s " + Fixed(measured / exact, 4), "target within 0.5%",
               Within(measured, exact, 0.005)});
        Note("tone-196Hz: median of " + std::to_string(secondTones.size()) +
             " games won by the computer");
    } else {
        fail("tone-196Hz", "no game won by the computer");
    }

    game->Send("\x1b");
    const auto status = game->WaitExit(seconds(5));
    if (!status) {
        Note("the game did not end within 5 s of Escape");
        ++failures;
    } else if (*status != 0) {
        Note("the game ended with status " + std::to_string(*status));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace noughts::bench

int main(int argc, char** argv) {
    noughts::bench::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--quick") {
            options.idle = std::chrono::milliseconds(2000);
            options.soundPhrases = 2;
            options.serverIdle = std::chrono::milliseconds(10000);
        } else if (argument == "--no-sound") {
            options.sound = false;
        } else if (argument == "--sound-only") {
            options.otherFigures = false;
        } else if (argument == "--sound-path" && i + 1 < argc) {
            options.soundPath = argv[++i];
        } else if (argument == "--audio-driver" && i + 1 < argc) {
            options.audioDriver = argv[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr
                << "usage: noughts_bench [--quick] [--audio-driver NAME] [--no-sound | "
                   "--sound-only] [--sound-path stream-pulseaudio|stream-pipewire|"
                   "sdl-pulseaudio|sdl-pipewire-pulse|sdl-pipewire-native|server-idle|sdl-disk] "
                   "[path of the noughts program]\n";
            return 2;
        } else {
            options.game = argument;
        }
    }
    try {
        int status = options.otherFigures ? noughts::bench::Run(options) : 0;
        if (options.sound &&
            noughts::bench::RunSoundBench({options.game, NOUGHTS_BENCH_TONE_REFERENCE,
                                           options.soundPhrases, options.soundPath}) != 0) {
            status = 1;
        }
        if (options.sound && (options.soundPath.empty() || options.soundPath == "server-idle") &&
            noughts::bench::MeasureServerIdle(options.game, options.serverIdle) != 0) {
            status = 1;
        }
        if (options.sound && (options.soundPath.empty() || options.soundPath == "sdl-disk") &&
            noughts::bench::MeasureSdlSpeakerTiming() != 0) {
            status = 1;
        }
        return status;
    } catch (const std::exception& error) {
        std::cerr << "noughts_bench: " << error.what() << "\n";
        return 1;
    }
}
