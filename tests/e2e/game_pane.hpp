// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pane_capture.hpp"
#include "tests/e2e/tmux_session.hpp"

namespace noughts::e2e {

// The game's 80 x 25 screen inside a captured pane, which may be larger than the screen: the
// screen stands centred in it. Rows and columns count from 1 on the game's screen.
class GameScreen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    explicit GameScreen(PaneCapture capture);

    const PaneCapture& Pane() const { return capture_; }
    int TopRow() const { return top_; }       // pane row of screen row 1
    int LeftColumn() const { return left_; }  // pane column of screen column 1
    // Screen rows that the pane shows: 25, or 24 on a pane of 24 rows (row 25 is always
    // blank). Cells of rows beyond read as blank and unreported.
    int ShownRows() const;
    const PaneCell& At(int row, int column) const;
    std::string Text(int row, int column, int length) const;
    // The whole screen row, all 80 cells.
    std::string Row(int row) const { return Text(row, 1, columns); }
    std::string Dump() const { return capture_.Dump(); }
    // Where the cursor stands on the game's screen, when it is shown.
    std::optional<std::pair<int, int>> Cursor() const;

private:
    PaneCapture capture_;
    int top_ = 1;
    int left_ = 1;
};

// Looks that a cell is expected to have; unset fields are not checked.
struct Looks {
    std::optional<int> foreground{};  // PC colour 0..15
    std::optional<int> background{};  // PC colour 0..7
    std::optional<bool> blink{};
};

// `text` (UTF-8, one glyph per cell) stands at (row, column) with `looks` in every cell.
testing::AssertionResult ShowsAt(const GameScreen& screen, int row, int column,
                                 std::string_view text, const Looks& looks = {});
// The whole row reads `text` followed by blanks, every cell with `looks`.
testing::AssertionResult RowReads(const GameScreen& screen, int row, std::string_view text,
                                  const Looks& looks = {});

// The game run from a small shell wrapper in a tmux pane of its own, with a scratch folder
// for what the wrapper leaves behind (terminal settings before and after, process id, exit
// status). The sound goes to SDL's dummy driver unless the options say otherwise.
class GamePane {
public:
    struct Options {
        int width = 80;
        int height = 25;
        // "{scratch}" in a setting stands for the scratch folder.
        std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
        std::vector<std::string> unset{};
        // The game's command line.
        std::vector<std::string> arguments{};
        // Words before the game's own path in its command, such as a shell that changes its
        // descriptors before it becomes the game.
        std::vector<std::string> launcher{};
        // The game started as a job of an interactive shell with job control, the way a user
        // starts it, instead of by a wrapper script (whose process group nothing could
        // continue after a stop). The test's lines are typed at the shell's prompt.
        bool fromInteractiveShell = false;
    };

    GamePane();
    explicit GamePane(const Options& options);
    GamePane(const GamePane&) = delete;
    GamePane& operator=(const GamePane&) = delete;
    ~GamePane();

    TmuxSession& Tmux() { return tmux_; }
    void Type(std::string_view text) { tmux_.Type(text); }
    void Press(std::initializer_list<std::string_view> keys) { tmux_.Press(keys); }
    // Types `text` and Enter.
    void Answer(std::string_view text);

    GameScreen Screen() { return GameScreen(tmux_.Capture()); }
    // Captures until the game's screen satisfies `condition`.
    std::optional<GameScreen> WaitFor(const std::function<bool(const GameScreen&)>& condition,
                                      std::string_view what);
    // Waits until `text` stands at (row, column) of the game's screen.
    std::optional<GameScreen> WaitForTextAt(int row, int column, std::string_view text);

    // The process id of the game, once the wrapper has started it.
    std::optional<pid_t> Pid();
    const std::filesystem::path& Scratch() const { return scratch_; }
    // With fromInteractiveShell: runs `command` at the shell's prompt and gives what it
    // printed on standard output, once it has ended.
    std::optional<std::string> RunAtShellPrompt(std::string_view command);
    // The wrapper's `stty -g` before the game, and after it (once it has ended).
    std::string TerminalSettingsBefore();
    std::optional<std::string> TerminalSettingsAfter();
    // Waits for the end and checks that the terminal is as it was before: the same settings,
    // the normal screen back with what the wrapper wrote on it, the cursor shown, no keypad
    // or mouse mode left on. Gives the exit status.
    std::optional<int> WaitForExitAndCheckTerminal();
    // The same, with the settings (stty -g) that the terminal must have after the game: those
    // that the user made while the game was stopped.
    std::optional<int> WaitForExitAndCheckTerminal(const std::string& expectedSettings);
    // Checks that the pane's terminal is in the modes a shell works in: the normal screen, the
    // cursor shown, no keypad, cursor-key, mouse or insert mode.
    void ExpectPlainTerminalModes();
    // With fromInteractiveShell, while the game is stopped: the shell has the terminal, in the
    // modes and the settings (stty -g) of before the game.
    void ExpectTheShellHasTheTerminal();

private:
    static std::filesystem::path MakeScratchFolder();
    std::optional<std::string> WaitForFile(const std::string& name);
    // With fromInteractiveShell: once the game has ended, the lines that the wrapper would
    // have run after it.
    void FinishAtShellPrompt();

    std::filesystem::path scratch_;
    Options options_;
    TmuxSession tmux_;
    int shellCommands_ = 0;
};

// UTF-8 forms of the code page 437 glyphs the game shows.
namespace glyph {
inline constexpr std::string_view vertical = "\u2502";
inline constexpr std::string_view horizontal = "\u2500";
inline constexpr std::string_view cross = "\u253C";
inline constexpr std::string_view topLeft = "\u250C";
inline constexpr std::string_view topRight = "\u2510";
inline constexpr std::string_view bottomLeft = "\u2514";
inline constexpr std::string_view bottomRight = "\u2518";
inline constexpr std::string_view guillemet = "\u00BB";
inline constexpr std::string_view blackSquare = "\u25A0";
}  // namespace glyph

std::string Repeat(std::string_view text, int times);

// Sleeps until the process `pid` (not a child of this one) has ended, woken by the kernel,
// or until `deadline`.
void WaitForProcessEnd(pid_t pid, std::chrono::steady_clock::time_point deadline);

}  // namespace noughts::e2e
