// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/game_pane.hpp"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

namespace noughts::e2e {

namespace {

// Drives the game in a tmux pane and checks what the pane shows, cell by cell, in the game's own
// coordinates, counted from 1. Each capture is wrapped in a GameScreen, which finds the centred
// game area, and the comparison helpers report the first cell that differs. GamePane starts the
// game either through a wrapper script or by typing at an interactive shell. Process number,
// terminal settings and exit status come back as files in a scratch folder, which the methods wait
// for. The exit check comes last, as it ends the pane.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Sleeps until `fd` is readable or `deadline` has passed; false then.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int got = poll(&ready, 1, static_cast<int>(left.count()));
        if (got > 0) {
            return true;
        }
        if (got == 0 || errno != EINTR) {
            return false;
        }
    }
}

// A descriptor closed when it goes.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Sleeps until `path` exists, woken by the kernel at each entry made in its folder; false at
// `deadline`.
bool WaitForEntry(const std::filesystem::path& path,
                  std::chrono::steady_clock::time_point deadline) {
    const OwnedFd watcher(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (watcher.Get() < 0 || inotify_add_watch(watcher.Get(), path.parent_path().c_str(),
                                               IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        throw std::runtime_error("cannot watch " + path.parent_path().string());
    }
    // Watched before it is looked for, so that an entry made in between wakes the wait.
    while (!std::filesystem::exists(path)) {
        if (!WaitReadable(watcher.Get(), deadline)) {
            return false;
        }
        alignas(inotify_event) char events[4096];
        while (read(watcher.Get(), events, sizeof events) > 0) {
        }
    }
    return true;
}

std::string Describe(const PaneCell& cell) {
    std::ostringstream out;
    const auto colour = [](const TerminalColour& c) {
        const auto pc = PcColourOf(c);
        return pc ? std::to_string(*pc) : std::string("default/other");
    };
    out << "'" << cell.glyph << "' foreground " << colour(cell.foreground) << " background "
        << colour(cell.background) << (cell.blink ? " blinking" : "")
        << (cell.reported ? "" : " (not reported by tmux)");
    return out.str();
}

// Names the first thing that differs, or gives nothing when the cell matches. A part left unset in
// looks is not compared.
std::optional<std::string> Mismatch(const PaneCell& cell, const std::string& glyph,
                                    const Looks& looks) {
    if (cell.glyph != glyph) {
        return "glyph";
    }
    // A blank shows its background alone; and tmux does not say what a row holds after its
    // last written cell, which the terminal shows as cleared.
    if (!cell.reported) {
        return std::nullopt;
    }
    if (glyph == " ") {
        if (looks.background && PcColourOf(cell.background) != looks.background) {
            return "background";
        }
        return std::nullopt;
    }
    if (looks.foreground && PcColourOf(cell.foreground) != looks.foreground) {
        return "foreground";
    }
    if (looks.background && PcColourOf(cell.background) != looks.background) {
        return "background";
    }
    if (looks.blink && cell.blink != *looks.blink) {
        return "blink";
    }
    return std::nullopt;
}

}  // namespace

void WaitForProcessEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    const OwnedFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (process.Get() >= 0) {
        WaitReadable(process.Get(), deadline);
    }
}

std::string Repeat(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

GameScreen::GameScreen(PaneCapture capture) : capture_(std::move(capture)) {
    // Centres the game area; an odd spare row or column goes below or to the right. With 80 game
    // columns, a pane of 100 gives 1 + 20 / 2 = 11. A pane smaller than the game gives 1, so the
    // area is cut off at the far side, not at the start.
    top_ = 1 + std::max(0, capture_.Height() - rows) / 2;
    left_ = 1 + std::max(0, capture_.Width() - columns) / 2;
}

int GameScreen::ShownRows() const {
    return std::min(rows, capture_.Height() - top_ + 1);
}

const PaneCell& GameScreen::At(int row, int column) const {
    // Stands in for rows that a low pane cuts off. It is a blank that counts as not reported, so
    // Mismatch compares its glyph and ignores colours. It is static because a reference to it is
    // returned.
    static const PaneCell beyond{" ", {}, {}, false, false, false, false, false};
    if (row > ShownRows()) {
        return beyond;
    }
    return capture_.At(top_ + row - 1, left_ + column - 1);
}

std::optional<std::pair<int, int>> GameScreen::Cursor() const {
    if (!capture_.CursorVisible()) {
        return std::nullopt;
    }
    // With top_ at 3, pane row 7 becomes game row 5. A cursor outside the game area gives numbers
    // outside the game's range.
    return std::pair{capture_.CursorRow() - top_ + 1, capture_.CursorColumn() - left_ + 1};
}

std::string GameScreen::Text(int row, int column, int length) const {
    std::string text;
    // Stops at the last game column, so the result can hold fewer glyphs than asked for.
    for (int c = column; c < column + length && c <= columns; ++c) {
        text += At(row, c).glyph;
    }
    return text;
}

testing::AssertionResult ShowsAt(const GameScreen& screen, int row, int column,
                                 std::string_view text, const Looks& looks) {
    // Splitting into glyphs rather than bytes gives a character of several bytes one column, as on
    // the screen.
    const std::vector<std::string> glyphs = SplitGlyphs(text);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int c = column + static_cast<int>(i);
        const PaneCell& cell = screen.At(row, c);
        if (auto what = Mismatch(cell, glyphs[i], looks)) {
            return testing::AssertionFailure()
                   << "row " << row << ", column " << c << ": the " << *what << " differs from '"
                   << glyphs[i] << "'; the cell holds " << Describe(cell) << "\nexpected \"" << text
                   << "\" from column " << column << ", the row reads \"" << screen.Row(row)
                   << "\"\n"
                   << screen.Dump();
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult RowReads(const GameScreen& screen, int row, std::string_view text,
                                  const Looks& looks) {
    const int length = static_cast<int>(SplitGlyphs(text).size());
    std::string padded(text);
    // The padding makes leftovers to the right of the text count as a mismatch. The blanks are
    // held to the background in looks too, but not to its foreground or blinking.
    padded += std::string(static_cast<std::size_t>(std::max(0, GameScreen::columns - length)), ' ');
    return ShowsAt(screen, row, 1, padded, looks);
}

std::filesystem::path GamePane::MakeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "noughts-e2e-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so pattern holds the real folder
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    return pattern;
}

namespace {

std::vector<std::string> WithScratch(std::vector<std::string> settings,
                                     const std::filesystem::path& scratch) {
    constexpr std::string_view placeholder = "{scratch}";
    for (std::string& setting : settings) {
        // Replaces each occurrence: with the folder /tmp/x, "A={scratch}/a:{scratch}/b" becomes
        // "A=/tmp/x/a:/tmp/x/b".
        for (auto at = setting.find(placeholder); at != std::string::npos;
             at = setting.find(placeholder)) {
            setting.replace(at, placeholder.size(), scratch.string());
        }
    }
    return settings;
}

// The row on which `line` stands alone, as a command printed it (not as a command line that
// holds it was typed).
std::optional<int> PrintedLine(const PaneCapture& capture, std::string_view line) {
    for (int row = 1; row <= capture.Height(); ++row) {
        if (capture.RowText(row) == line) {
            return row;
        }
    }
    return std::nullopt;
}

// A word for the shell, in single quotes.
std::string Quoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::vector<std::string> PaneCommand(const GamePane::Options& options,
                                     const std::filesystem::path& scratch) {
    if (options.fromInteractiveShell) {
        // dash keeps no terminal modes of its own, so what its stty shows after a stop is what
        // the game left (bash would put back the modes it had before the game).
        return {"dash", "-i"};
    }
    // The launcher's words come right before the game's path, so the launcher receives the path as
    // its next argument: setsid runs it, and sh -c with a script sees it as $0.
    std::vector<std::string> command = {"/bin/sh", NOUGHTS_RUN_IN_PANE, scratch.string()};
    command.insert(command.end(), options.launcher.begin(), options.launcher.end());
    command.emplace_back(NOUGHTS_BINARY);
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    return command;
}

GamePane::Options WithShellSettings(GamePane::Options options) {
    if (options.fromInteractiveShell) {
        options.environment.insert(options.environment.end(), {"PS1=$ ", "PS2=> ", "ENV="});
    }
    return options;
}

}  // namespace

GamePane::GamePane() : GamePane(Options{}) {}

// tmux_ is built from scratch_ and options_, and members are initialised in the order of their
// declaration, so the class must declare both before it.
GamePane::GamePane(const Options& options)
    : scratch_(MakeScratchFolder()),
      options_(WithShellSettings(options)),
      tmux_(PaneCommand(options_, scratch_),
            TmuxSession::Options{options_.width, options_.height,
                                 WithScratch(options_.environment, scratch_), options_.unset}) {
    if (!options_.fromInteractiveShell) {
        return;
    }
    // What the wrapper does before the game, as lines typed at the prompt; the game runs as
    // a job of its own, alone in it, as when a user types its name.
    const std::string dir = Quoted(scratch_.string());
    // The settings are saved before the line is printed, so once the line is seen the file is
    // complete.
    tmux_.Type("stty -g >" + dir + "/stty-before; printf 'before the game\\n'");
    tmux_.Press({"Enter"});
    if (!tmux_.WaitFor(
            [](const PaneCapture& c) { return PrintedLine(c, "before the game").has_value(); },
            "the shell's line before the game")) {
        return;
    }
    // The folder is $0 and the words added below are "$@". exec keeps the process number, so the
    // one written belongs to the launcher or game started here. The rename lets the pid file
    // appear only when it is whole.
    std::string start =
        "sh -c 'echo $$ >\"$0/pid.tmp\" && mv \"$0/pid.tmp\" \"$0/pid\" && exec \"$@\"' " + dir;
    for (const auto& word : options_.launcher) {
        start += " " + Quoted(word);
    }
    start += " " + Quoted(NOUGHTS_BINARY);
    for (const auto& word : options_.arguments) {
        start += " " + Quoted(word);
    }
    tmux_.Type(start);
    tmux_.Press({"Enter"});
}

std::optional<std::string> GamePane::RunAtShellPrompt(std::string_view command) {
    // Each command leaves its output in a file of its own and then a mark on the screen.
    const std::string number = std::to_string(++shellCommands_);
    const std::string output = (scratch_ / ("shell-" + number)).string();
    const std::string mark = "shell command " + number + " done";
    // The braces send the output of a whole command list to the file, not just that of its last
    // command. Standard error still goes to the pane.
    tmux_.Type("{ " + std::string(command) + "; } >" + Quoted(output) + "; echo '" + mark + "'");
    tmux_.Press({"Enter"});
    if (!tmux_.WaitFor([&](const PaneCapture& c) { return PrintedLine(c, mark).has_value(); },
                       "\"" + mark + "\"")) {
        return std::nullopt;
    }
    return ReadWholeFile(output);
}

void GamePane::FinishAtShellPrompt() {
    // Keys typed while the game still runs would go to it: wait until the shell has it back.
    if (const auto pid = Pid()) {
        WaitForProcessEnd(*pid, std::chrono::steady_clock::now() + TmuxSession::defaultTimeout);
    }
    const std::string dir = Quoted(scratch_.string());
    tmux_.Type("s=$?; stty -g >" + dir + "/stty-after; printf 'after the game\\n'; echo \"$s\" >" +
               dir + "/status.tmp && mv " + dir + "/status.tmp " + dir +
               "/status; IFS= read -r line; printf 'typed: %s\\n' \"$line\"; IFS= read -r line; "
               "exit \"$s\"");
    tmux_.Press({"Enter"});
}

GamePane::~GamePane() {
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

void GamePane::Answer(std::string_view text) {
    tmux_.Type(text);
    tmux_.Press({"Enter"});
}

std::optional<GameScreen> GamePane::WaitFor(const std::function<bool(const GameScreen&)>& condition,
                                            std::string_view what) {
    // The game area is worked out anew for each capture, so a wait goes on correctly while the
    // pane is being resized.
    auto capture =
        tmux_.WaitFor([&](const PaneCapture& c) { return condition(GameScreen(c)); }, what);
    if (!capture) {
        return std::nullopt;
    }
    return GameScreen(*std::move(capture));
}

std::optional<GameScreen> GamePane::WaitForTextAt(int row, int column, std::string_view text) {
    const int length = static_cast<int>(SplitGlyphs(text).size());
    // Compares just as many glyphs as text has, so waiting for "12" is also satisfied by "123".
    // Text running past the last column cannot match.
    return WaitFor([&](const GameScreen& s) { return s.Text(row, column, length) == text; },
                   "\"" + std::string(text) + "\" at row " + std::to_string(row) + ", column " +
                       std::to_string(column));
}

std::optional<std::string> GamePane::WaitForFile(const std::string& name) {
    if (!WaitForEntry(scratch_ / name,
                      std::chrono::steady_clock::now() + TmuxSession::defaultTimeout)) {
        ADD_FAILURE() << "the wrapper left no " << name << "; the pane shows:\n"
                      << tmux_.Capture().Dump();
        return std::nullopt;
    }
    return ReadWholeFile(scratch_ / name);
}

std::optional<pid_t> GamePane::Pid() {
    const auto text = WaitForFile("pid");
    if (!text) {
        return std::nullopt;
    }
    // stol stops at the newline that echo leaves after the number.
    return static_cast<pid_t>(std::stol(*text));
}

std::string GamePane::TerminalSettingsBefore() {
    return WaitForFile("stty-before").value_or("");
}

std::optional<std::string> GamePane::TerminalSettingsAfter() {
    return WaitForFile("stty-after");
}

std::optional<int> GamePane::WaitForExitAndCheckTerminal() {
    // The other overload is for callers who expect settings other than those saved before the
    // game.
    return WaitForExitAndCheckTerminal(TerminalSettingsBefore());
}

std::optional<int> GamePane::WaitForExitAndCheckTerminal(const std::string& expectedSettings) {
    if (options_.fromInteractiveShell) {
        FinishAtShellPrompt();
    }
    const std::optional<std::string> statusText = WaitForFile("status");
    if (!statusText) {
        return std::nullopt;
    }
    const int status = std::stoi(*statusText);
    // The wrapper now waits for a line: the pane is alive and shows the terminal as the
    // program left it (tmux forgets the modes of a pane once it is dead).
    const auto pane = tmux_.WaitFor(
        [](const PaneCapture& c) { return c.Contains("after the game"); }, "the wrapper's line");
    if (!pane) {
        return std::nullopt;
    }
    const std::optional<std::string> after = TerminalSettingsAfter();
    EXPECT_FALSE(expectedSettings.empty());
    EXPECT_EQ(after.value_or(""), expectedSettings) << "the terminal settings (stty -g) differ";
    ExpectPlainTerminalModes();
    const auto beforeLine = pane->Find("before the game");
    const auto afterLine = pane->Find("after the game");
    EXPECT_TRUE(beforeLine && afterLine && beforeLine->first < afterLine->first)
        << "the normal screen should be back, with the wrapper's lines; it shows:\n"
        << pane->Dump();
    if (afterLine) {
        const PaneCell& cell = pane->At(afterLine->first, afterLine->second);
        EXPECT_EQ(cell.foreground, TerminalColour{}) << "colours left on after the game";
        EXPECT_EQ(cell.background, TerminalColour{}) << "colours left on after the game";
        EXPECT_FALSE(cell.blink || cell.bold || cell.reverse) << "attributes left on";
    }
    // A line typed now is echoed and ends with Enter as usual.
    tmux_.Type("done");
    tmux_.Press({"Enter"});
    EXPECT_TRUE(tmux_.WaitForText("typed: done"));
    // Only then the line that lets the wrapper end: tmux throws away what a pane's program
    // wrote last when the program ends before tmux has read it.
    tmux_.Press({"Enter"});
    const auto exit = tmux_.WaitForExit();
    EXPECT_TRUE(exit);
    if (exit && exit->status) {
        EXPECT_EQ(*exit->status, status);
    }
    return status;
}

void GamePane::ExpectPlainTerminalModes() {
    // The six flags come in the order of the format; only the second, the visible cursor, should
    // be 1.
    EXPECT_EQ(tmux_.Format("#{alternate_on} #{cursor_flag} #{keypad_flag} "
                           "#{keypad_cursor_flag} #{mouse_any_flag} #{insert_flag}"),
              "0 1 0 0 0 0")
        << "alternate screen, cursor shown, keypad, cursor keys, mouse and insert modes";
}

void GamePane::ExpectTheShellHasTheTerminal() {
    ExpectPlainTerminalModes();
    // The shell reads and runs a command: it has the terminal, in the modes of before.
    EXPECT_EQ(RunAtShellPrompt("stty -g"), TerminalSettingsBefore())
        << "the terminal settings while the game is stopped";
}

}  // namespace noughts::e2e
