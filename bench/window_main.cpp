// SPDX-License-Identifier: GPL-2.0-or-later

// Plays a scripted session of the game in its window, on an X server of its own (Xvfb), and
// prints one line per figure against its limit or target. Usage:
//   noughts_window_bench [--quick] [--no-sound] [path of the noughts program]
// --quick shortens the idle measurements from 10 s to 2 s and plays 2 wins for the sound in
// place of 6. The game runs with SDL's X11 video and its dummy audio driver; last, a game of
// its own plays through its own stream to a private PulseAudio server, and the lag of the
// sound behind the window is measured (--no-sound leaves that out). Notes on how each figure
// came about go to standard error.
//
// How the figures are taken:
// - Keys are pressed through XTest, as a keyboard would press them; the DAMAGE extension
//   reports each change of the window's pixels once the server has made it, and the pixels
//   are then read back and decoded into characters through the console font. A time on the
//   screen is the moment that report was read.
// - The sound is heard as the terminal's benchmark hears it (sound_heard.hpp): the sink's
//   monitor recorded with the arrival of each chunk, its phrases read tone by tone, each
//   matched with the moment on the screen it belongs to.
// - Processor time is the scheduler's run time of every thread of the game (schedstat),
//   summed. The X server's own time for the game's drawing is noted apart: on a desktop it
//   is the display server's and the compositor's.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/pixel_screen.hpp"
#include "bench/process_stats.hpp"
#include "bench/report.hpp"
#include "bench/sound_heard.hpp"
#include "bench/x_probe.hpp"
#include "console/window/console_font.hpp"
#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"
#include "tests/support/board_play.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/strength_prompt.hpp"
#include "tests/support/xvfb_server.hpp"

#ifndef NOUGHTS_BENCH_DEFAULT_GAME
#define NOUGHTS_BENCH_DEFAULT_GAME "noughts"
#endif

namespace noughts::bench {
namespace {

using namespace std::chrono_literals;
using Clock = XProbe::Clock;
using std::chrono::milliseconds;

struct Options {
    std::string game = NOUGHTS_BENCH_DEFAULT_GAME;
    milliseconds idle{10000};
    int responseKeys = 200;
    bool sound = true;
    int soundWins = 6;
};

// The game with its window on `display` and its sound as `audio` (NAME=value) sets it, its
// output thrown away; killed at once if it still runs when the object goes.
test::ChildProcess StartGame(const std::string& path, const std::string& display,
                             const std::vector<std::string>& audio) {
    std::vector<std::string> settings = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
    settings.insert(settings.end(), audio.begin(), audio.end());
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(settings, {"WAYLAND_DISPLAY"});
    options.stopSignal = SIGKILL;
    return test::ChildProcess{{path, "--window"}, options};
}

// Waits until `shows` holds, asking it again at every change of the window. Returns the moment
// of the change after which it did.
std::optional<Clock::time_point> WaitForChange(XProbe& x, const std::function<bool()>& shows,
                                               Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    Clock::time_point changed = Clock::now();
    for (;;) {
        if (shows()) {
            return changed;
        }
        const auto next = x.NextDamage(deadline);
        if (!next) {
            return std::nullopt;
        }
        changed = *next;
    }
}

// Waits for `span`, taking in the window's changes meanwhile, so that the next change after it
// is reported afresh and not by a report that waited unread.
void WaitTakingChanges(XProbe& x, Clock::duration span) {
    const auto until = Clock::now() + span;
    while (x.NextDamage(until)) {
    }
}

// Waits until the window shows what `shows` looks for, reading its pixels at every change.
// Returns the moment of the change after which it did.
std::optional<Clock::time_point> WaitForScreen(
    XProbe& x, const std::function<bool(const WindowPixels&)>& shows, Clock::duration limit) {
    return WaitForChange(
        x, [&] { return shows(x.Grab()); }, limit);
}

struct IdleCost {
    std::chrono::nanoseconds cpu{0};
    std::chrono::nanoseconds serverCpu{0};
    Clock::duration wall{};
    std::uint64_t wakeups = 0;
    std::vector<ThreadSample> threads;
};

IdleCost MeasureIdle(pid_t game, pid_t server, milliseconds span) {
    std::this_thread::sleep_for(500ms);
    IdleCost cost;
    const auto before = SampleThreads(game);
    const auto serverBefore = SampleThreads(server);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(span);
    const auto after = SampleThreads(game);
    const auto serverAfter = SampleThreads(server);
    cost.wall = Clock::now() - start;
    cost.threads = Difference(before, after);
    cost.cpu = TotalCpu(cost.threads);
    cost.wakeups = TotalRuns(cost.threads);
    cost.serverCpu = TotalCpu(Difference(serverBefore, serverAfter));
    return cost;
}

void PrintIdle(const std::string& name, const IdleCost& idle) {
    const double share = S(idle.cpu) / S(idle.wall);
    Print({name, Percent(share) + " of a core", "ratio to limit 0.5% " + Fixed(share / 0.005, 3),
           "target <0.5%", share < 0.005 ? Verdict::ok : Verdict::miss});
    Note(name + ": " + Fixed(Ms(idle.cpu), 3) + " ms of processor time in " +
         Fixed(S(idle.wall), 2) + " s, " +
         Fixed(static_cast<double>(idle.wakeups) / S(idle.wall), 1) + " wake-ups/s; the X server " +
         Fixed(Ms(idle.serverCpu), 3) + " ms meanwhile");
    for (const ThreadSample& thread : idle.threads) {
        Note("  thread " + thread.name + " (" + std::to_string(thread.tid) +
             "): " + Fixed(Ms(thread.cpu), 3) + " ms, " +
             Fixed(static_cast<double>(thread.runs) / S(idle.wall), 1) + " wake-ups/s");
    }
}

std::optional<test::Board> ReadBoard(const PixelScreen& reader, const WindowPixels& pixels) {
    return test::ReadBoard([&](int row, int column) -> std::optional<std::uint8_t> {
        const auto cell = reader.CellAt(pixels, row, column);
        if (!cell) {
            return std::nullopt;
        }
        return cell->code;
    });
}

constexpr const char* betweenGamesPrompt = "Press a key or 'C'";
constexpr const char* movePrompt = "Give me your move";
constexpr const char* starterPrompt = "Who starts";

// Waits until the cell at (row, column) shows `code`, reading that row alone at each change of
// the window, so that the reading keeps up with the game. Returns the moment of the change.
// `window`: a grab of the whole window, for its size.
std::optional<Clock::time_point> WaitForCell(XProbe& x, const PixelScreen& reader,
                                             const WindowPixels& window, int row, int column,
                                             char code, Clock::duration limit) {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    reader.CellBounds(window.windowWidth, window.windowHeight, row, column, left, top, width,
                      height);
    return WaitForChange(
        x,
        [&] {
            const auto cell = reader.CellAt(x.Grab(left, top, width, height), row, column);
            return cell && cell->code == static_cast<std::uint8_t>(code);
        },
        limit);
}

// Waits until the window's board shows `shows`, reading the board's rows alone at each change,
// so that the reading keeps up with the game. Returns the moment of the change after which it
// did. `window`: a grab of the whole window, for its size.
std::optional<Clock::time_point> WaitForBoard(XProbe& x, const PixelScreen& reader,
                                              const WindowPixels& window,
                                              const std::function<bool(const test::Board&)>& shows,
                                              Clock::duration limit) {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    reader.CellBounds(window.windowWidth, window.windowHeight, test::SquareRow(1),
                      test::SquareColumn(1), left, top, width, height);
    reader.CellBounds(window.windowWidth, window.windowHeight, test::SquareRow(9),
                      test::SquareColumn(9), right, bottom, width, height);
    return WaitForChange(
        x,
        [&] {
            const auto board =
                ReadBoard(reader, x.Grab(left, top, right + width - left, bottom + height - top));
            return board && shows(*board);
        },
        limit);
}

// What one game in the window showed, with the moments the sound is matched to.
struct WindowGame {
    bool playerWon = false;
    // The player's win: the time the banner's sweep took from its first write to its last.
    std::optional<Clock::duration> sweep;
    // When each of the computer's marks appeared.
    std::vector<Clock::time_point> answers;
    // A win: when its banner's first write ("\xFEYOU" or "\xFEI" from column 3) appeared.
    std::optional<Clock::time_point> bannerStart;
    std::string failure;
};

// Plays one game from the who-starts prompt, the player first and playing to win, to the
// between-games prompt. The player waits `pause` before each move.
WindowGame PlayGame(XProbe& x, const PixelScreen& reader, milliseconds pause) {
    WindowGame record;
    x.Press("1");
    x.Press("Return");
    for (int move = 1;; ++move) {
        const auto shown = WaitForScreen(
            x,
            [&](const WindowPixels& p) {
                const auto board = ReadBoard(reader, p);
                return board && reader.Shows(p, movePrompt) &&
                       test::Count(*board, 'x') == move - 1 && test::Count(*board, 'o') == move - 1;
            },
            5s);
        if (!shown) {
            record.failure = "no move prompt for move " + std::to_string(move);
            return record;
        }
        WaitTakingChanges(x, pause);
        const WindowPixels window = x.Grab();
        test::Board board = *ReadBoard(reader, window);
        const int chosen = test::ChooseSquare(board);
        board[static_cast<std::size_t>(chosen - 1)] = 'x';
        const std::string square = std::to_string(chosen);
        x.Press(square.c_str());
        x.Press("Return");
        if (test::HasLine(board, 'x')) {
            // "\xFEYOU" is written first at column 3, and last at column 34 (its 'Y' at 35),
            // 62 tones later; "WIN\xFE" last at column 41, after the 63rd tone.
            const auto first = WaitForCell(x, reader, window, 14, 4, 'Y', 5s);
            const auto last =
                first ? WaitForCell(x, reader, window, 14, 41, 'W', 5s) : std::nullopt;
            if (!last) {
                record.failure = "no banner sweep after the player's line";
                return record;
            }
            record.playerWon = true;
            record.sweep = *last - *first;
            record.bannerStart = *first;
        } else if (test::Count(board, ' ') > 0) {
            const auto answered = WaitForBoard(
                x, reader, window,
                [move](const test::Board& now) { return test::Count(now, 'o') == move; }, 5s);
            if (!answered) {
                record.failure = "no answer to move " + std::to_string(move);
                return record;
            }
            record.answers.push_back(*answered);
            const auto now = ReadBoard(reader, x.Grab());
            if (now && test::HasLine(*now, 'o')) {
                const auto banner = WaitForCell(x, reader, window, 14, 4, 'I', 5s);
                if (!banner) {
                    record.failure = "no banner after the computer's line";
                    return record;
                }
                record.bannerStart = *banner;
            }
        }
        const auto next = WaitForScreen(
            x,
            [&](const WindowPixels& p) {
                const auto now = ReadBoard(reader, p);
                return reader.Shows(p, betweenGamesPrompt) ||
                       (now && test::Count(*now, 'x') == move && test::Count(*now, 'o') == move &&
                        reader.Shows(p, movePrompt));
            },
            10s);
        if (!next) {
            record.failure = "no screen after move " + std::to_string(move);
            return record;
        }
        if (reader.Shows(x.Grab(), betweenGamesPrompt)) {
            return record;
        }
    }
}

// From the between-games prompt to the next game's who-starts prompt.
bool NextGame(XProbe& x, const PixelScreen& reader, std::string& failure) {
    x.Press("space");
    if (!WaitForScreen(
            x, [&](const WindowPixels& p) { return reader.Shows(p, starterPrompt); }, 5s)) {
        failure = "no who-starts prompt after a game";
        return false;
    }
    return true;
}

// Plays games at the who-starts prompt until the player wins one. Returns whether it did, at
// the between-games prompt, and the time the banner's sweep took from its first write to its
// last.
bool PlayToAWin(XProbe& x, const PixelScreen& reader, std::optional<Clock::duration>& sweep,
                std::string& failure) {
    for (int game = 0; game < 20; ++game) {
        const WindowGame played = PlayGame(x, reader, 0ms);
        if (!played.failure.empty()) {
            failure = played.failure;
            return false;
        }
        if (played.playerWon) {
            sweep = played.sweep;
            return true;
        }
        if (!NextGame(x, reader, failure)) {
            return false;
        }
    }
    failure = "no game won in twenty";
    return false;
}

// Waits until the window of `game` shows the strength prompt.
bool WaitForTitle(XProbe& x, const PixelScreen& reader, pid_t game) {
    const std::string prompt{test::strengthPrompt};
    return x.WatchWindowOf(game, 10s) &&
           WaitForScreen(
               x,
               [&](const WindowPixels& p) { return reader.RowText(p, 19).rfind(prompt, 0) == 0; },
               10s);
}

// From the strength prompt: strength 1, then games until `wins` have been won (by either side),
// the player waiting pauseBeforeMove before each move, so that each phrase of tones stands
// apart from the next; the game ended at the who-starts prompt. Returns what failed, or
// nothing.
std::string PlayForSound(XProbe& x, const PixelScreen& reader, int wins,
                         std::vector<Clock::time_point>& answers,
                         std::vector<Clock::time_point>& banners) {
    x.Press("1");
    x.Press("Return");
    if (!WaitForScreen(
            x, [&](const WindowPixels& p) { return reader.Shows(p, starterPrompt); }, 5s)) {
        return "no who-starts prompt";
    }
    std::string failure;
    for (int round = 0; round < 4 * wins + 10 && std::ssize(banners) < wins; ++round) {
        const WindowGame played = PlayGame(x, reader, pauseBeforeMove);
        if (!played.failure.empty()) {
            return played.failure;
        }
        answers.insert(answers.end(), played.answers.begin(), played.answers.end());
        if (played.bannerStart) {
            banners.push_back(*played.bannerStart);
        }
        // The sweep's last tone outlasts the prompt that follows it.
        WaitTakingChanges(x, pauseBeforeMove);
        if (!NextGame(x, reader, failure)) {
            return failure;
        }
    }
    x.Press("0");
    x.Press("Return");
    return std::ssize(banners) < wins ? "too many draws" : "";
}

// The sound as heard: the game in its window plays through its own stream (no SDL driver
// chosen) to a private PulseAudio server, whose sink's monitor is recorded; the moments on the
// screen are the damage reports after which the pixels showed the computer's `o` and a win's
// first banner write.
int MeasureSound(const Options& options, const test::XvfbServer& xvfb, const PixelScreen& reader) {
    const std::string name = "sound-lag";
    const testing::PulseServer server;
    testing::MonitorRecording monitor(server, server.SinkName(),
                                      RecordingLatencyMs(testing::AudioClient::pulseStream));
    const std::size_t from = monitor.SampleCount();
    XProbe x{xvfb.Display()};
    test::ChildProcess game =
        StartGame(options.game, xvfb.Display(),
                  server.ClientEnvironment(server.SinkName(), testing::AudioClient::pulseStream));
    std::vector<Clock::time_point> answers;
    std::vector<Clock::time_point> banners;
    const std::string failure = WaitForTitle(x, reader, game.Pid())
                                    ? PlayForSound(x, reader, options.soundWins, answers, banners)
                                    : "no strength prompt within 10 s";
    if (!failure.empty()) {
        Print({name, "n/a", "the game: " + failure, "", Verdict::failed});
        return 1;
    }
    const auto status = game.WaitEnd(5s);
    const bool ended = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    if (!ended) {
        Note(name +
             ": the game did not end with status 0 within 5 s of its exit at the "
             "who-starts prompt");
    }
    monitor.RecordFor(300ms, 10s);
    const testing::Recording recording = monitor.Snapshot();
    const HeardSession heard = Classify(recording, from, recording.samples.size());
    const ScreenToSound lags = MatchToScreen(answers, banners, heard, recording);
    const int failures = PrintLag(name, lags,
                                  ", sweeps exact " + std::to_string(ExactSweeps(heard)) + " of " +
                                      std::to_string(banners.size()) + " wins");
    Note(name + " (the game's own stream, PulseAudio, no load, " +
         std::to_string(pauseBeforeMove.count()) + " ms before each move): " + Tally(heard) +
         "; the faults: " + Faults(heard));
    if (heard.others > 0) {
        Note(name + ": " + std::to_string(heard.others) + " phrases were neither pair nor sweep");
    }
    Note(name + ": " + LagSources(lags));
    return failures + (ended ? 0 : 1);
}

int Run(const Options& options) {
    int failures = 0;
    const auto fail = [&failures](const std::string& name, const std::string& why) {
        Print({name, "n/a", why, "", Verdict::failed});
        ++failures;
    };
    const Font8x16 font = LoadConsoleFont();
    const PixelScreen reader{font};
    const test::XvfbServer xvfb{1600, 1000};
    XProbe x{xvfb.Display()};
    const Clock::time_point started = Clock::now();
    test::ChildProcess game = StartGame(options.game, xvfb.Display(), {"SDL_AUDIODRIVER=dummy"});

    // Start-up: the title is complete when the strength prompt stands on row 19.
    if (!x.WatchWindowOf(game.Pid(), 10s)) {
        fail("startup", "no window within 10 s");
        return 1;
    }
    const std::string prompt{test::strengthPrompt};
    const auto titled = WaitForScreen(
        x, [&](const WindowPixels& p) { return reader.RowText(p, 19).rfind(prompt, 0) == 0; }, 10s);
    if (!titled) {
        fail("startup", "no strength prompt within 10 s");
        return 1;
    }
    const double startMs = Ms(*titled - started);
    Print({"startup", Fixed(startMs, 1) + " ms to the complete title",
           "ratio to limit 150 ms " + Fixed(startMs / 150.0, 3), "limit 150 ms",
           startMs < 150.0 ? Verdict::ok : Verdict::miss});
    std::this_thread::sleep_for(1s);
    if (const auto kib = ResidentKiB(game.Pid())) {
        const double mib = static_cast<double>(*kib) / 1024.0;
        Print({"resident-memory", Fixed(mib, 1) + " MiB VmRSS",
               "ratio to limit 48 MiB " + Fixed(mib / 48.0, 3), "limit 48 MiB",
               mib < 48.0 ? Verdict::ok : Verdict::miss});
    }

    PrintIdle("idle-cpu-prompt", MeasureIdle(game.Pid(), xvfb.Pid(), options.idle));

    // Key to pixels: at the strength prompt "7" is echoed at row 19, column 46, and Enter
    // refuses it without a beep, blanking the cell again.
    int cellX = 0;
    int cellY = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    const WindowPixels whole = x.Grab();
    reader.CellBounds(whole.windowWidth, whole.windowHeight, 19, 46, cellX, cellY, cellWidth,
                      cellHeight);
    std::vector<Clock::duration> response;
    for (int i = 0; i < options.responseKeys && failures == 0; ++i) {
        const bool digit = i % 2 == 0;
        const Clock::time_point sent = x.Press(digit ? "7" : "Return");
        for (;;) {
            const auto changed = x.NextDamage(sent + 2s);
            if (!changed) {
                fail("response", "no echo of key " + std::to_string(i + 1));
                break;
            }
            const auto cell = reader.CellAt(x.Grab(cellX, cellY, cellWidth, cellHeight), 19, 46);
            if (cell && cell->code == (digit ? '7' : ' ')) {
                response.push_back(*changed - sent);
                break;
            }
        }
        std::this_thread::sleep_for(3ms);
    }
    if (!response.empty() && failures == 0) {
        const double median = Ms(Median(response));
        const double worst = Ms(*std::max_element(response.begin(), response.end()));
        std::vector<std::pair<Clock::duration, int>> slowest;
        for (std::size_t i = 0; i < response.size(); ++i) {
            slowest.emplace_back(response[i], static_cast<int>(i) + 1);
        }
        std::sort(slowest.rbegin(), slowest.rend());
        std::string list;
        for (std::size_t i = 0; i < std::min<std::size_t>(5, slowest.size()); ++i) {
            list += " " + Fixed(Ms(slowest[i].first), 3) + " ms (key " +
                    std::to_string(slowest[i].second) + ")";
        }
        Note("response: the slowest:" + list);
        Print({"response", "median " + Fixed(median, 3) + " ms, worst " + Fixed(worst, 3) + " ms",
               "ratio to limit 5 ms " + Fixed(median / 5.0, 3) + " (" +
                   std::to_string(response.size()) + " keys)",
               "target median <5 ms", median < 5.0 ? Verdict::ok : Verdict::miss});
    }

    // Between games, the winning line blinking on the board.
    x.Press("1");
    x.Press("Return");
    std::string failure;
    if (!WaitForScreen(
            x, [&](const WindowPixels& p) { return reader.Shows(p, starterPrompt); }, 5s)) {
        fail("games", "no who-starts prompt");
    } else if (std::optional<Clock::duration> sweep; !PlayToAWin(x, reader, sweep, failure)) {
        fail("games", failure);
    } else {
        PrintToneSweep(S(*sweep));
        PrintIdle("idle-cpu-between", MeasureIdle(game.Pid(), xvfb.Pid(), options.idle));
    }

    x.Press("Escape");
    const auto status = game.WaitEnd(5s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        Note("the game did not end with status 0 within 5 s of Escape");
        ++failures;
    }
    if (options.sound) {
        failures += MeasureSound(options, xvfb, reader);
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
            options.soundWins = 2;
        } else if (argument == "--no-sound") {
            options.sound = false;
        } else if (!argument.empty() && argument[0] == '-') {
            std::cerr << "usage: noughts_window_bench [--quick] [--no-sound] [path of the noughts "
                         "program]\n";
            return 2;
        } else {
            options.game = argument;
        }
    }
    try {
        return noughts::bench::Run(options);
    } catch (const std::exception& error) {
        std::cerr << "noughts_window_bench: " << error.what() << "\n";
        return 1;
    }
}
