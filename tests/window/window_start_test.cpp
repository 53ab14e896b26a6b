// SPDX-License-Identifier: GPL-2.0-or-later

// Which front end a start chooses, seen from outside: started without a terminal, as from the
// desktop's menu, the program opens its window when there is a display; --terminal insists on
// the terminal, and --window on the window, each failing in one line when it cannot start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

TEST(WindowStart, WithoutATerminalTheProgramOpensItsWindowOnTheDisplay) {
    WindowSession::Options options;
    options.arguments = {};
    WindowSession session{options};  // standard input and output are no terminal
    const auto title = session.ExpectShown();
    ASSERT_TRUE(title);
    EXPECT_TRUE(Shows(*title, "Choose level"));
}

// Runs the program with `arguments` and `display` to its end; it must fail in one line.
// `settings` go on top of the tests' environment for the program.
void ExpectOneLineFailure(const std::vector<std::string>& arguments, const std::string& display,
                          const std::string& beginning,
                          const std::vector<std::string>& settings = {}) {
    std::vector<std::string> argv = {NOUGHTS_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = GameEnvironment(display);
    environment.push_back("TERM=xterm-256color");
    for (const std::string& setting : settings) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(environment, [&name](const std::string& s) { return s.starts_with(name); });
        environment.push_back(setting);
    }
    test::ChildProcess game = StartGame(argv, environment);
    const auto status = game.WaitEnd(20s);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    const std::string output = game.Output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.rfind(beginning, 0), 0u) << output;
}

TEST(WindowStart, TerminalInsistsOnTheTerminalAndWindowOnTheWindow) {
    const test::XvfbServer xvfb{1600, 1000};
    // With a display there, but no terminal: the terminal's own one-line reason.
    ExpectOneLineFailure({"--terminal"}, xvfb.Display(), "noughts: ");
    // A display that is not there.
    ExpectOneLineFailure({"--window"}, ":9999", "noughts: cannot open a window: ");
    ExpectOneLineFailure({}, "", "noughts: ");
}

TEST(WindowStart, ADisplaySetButUnusableFailsInOneLineInsteadOfAnInvisibleWindow) {
    // SDL left to choose its driver, as for a player: with no display to be reached, it falls
    // back to one that draws in memory only.
    for (const char* display : {"garbage", ":9999"}) {
        SCOPED_TRACE(display);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, std::vector<std::string>{"--window"}}) {
            ExpectOneLineFailure(arguments, display,
                                 "noughts: cannot open a window: ", {"SDL_VIDEODRIVER="});
        }
    }
}

TEST(WindowStart, AWaylandDisplayThatCannotBeReachedFailsInTheGamesOwnLineAlone) {
    // libwayland writes its own complaint to standard error where it finds no runtime folder
    // to look for the display in; the program finds that out first.
    const std::string folder = ::testing::TempDir();
    struct Case {
        const char* what;
        std::vector<std::string> settings;
    };
    for (const Case& c : {
             Case{"a name without a runtime folder",
                  {"WAYLAND_DISPLAY=garbage", "XDG_RUNTIME_DIR="}},
             Case{"a runtime folder that is no path",
                  {"WAYLAND_DISPLAY=garbage", "XDG_RUNTIME_DIR=run"}},
             Case{"a name that is not in the runtime folder",
                  {"WAYLAND_DISPLAY=garbage", "XDG_RUNTIME_DIR=" + folder}},
             Case{"Wayland chosen, no display named and no runtime folder",
                  {"SDL_VIDEODRIVER=wayland", "XDG_RUNTIME_DIR="}},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> settings = {"SDL_VIDEODRIVER="};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        ExpectOneLineFailure({"--window"}, "", "noughts: cannot open a window: ", settings);
    }
}

TEST(WindowStart, AnUnusableWaylandDisplayBesideAnXDisplayLeavesTheWindowOnXWithNothingWritten) {
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"WAYLAND_DISPLAY=garbage", "XDG_RUNTIME_DIR="},
          std::vector<std::string>{"WAYLAND_DISPLAY=garbage"}}) {
        SCOPED_TRACE(settings.size());
        WindowSession::Options options;
        options.environment = settings;
        options.environment.push_back("SDL_VIDEODRIVER=");
        WindowSession session{options};
        ASSERT_TRUE(session.ExpectShown());
        session.X().RequestClose(session.Window());
        const auto status = session.WaitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_EQ(session.Game().Output(), "");
    }
}

TEST(WindowStart, WithoutASoundCardOrServerTheWindowPlaysSilentAndWritesNothing) {
    // No sound server in an empty runtime folder, none to be started for the program, and
    // this machine has no sound card; SDL picks its audio driver itself.
    const std::string folder =
        ::testing::TempDir() + "noughts-no-sound-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    {
        std::ofstream file{folder + "/client.conf"};
        file << "autospawn = no\n";
    }
    WindowSession::Options options;
    options.environment = {"SDL_AUDIODRIVER=", "XDG_RUNTIME_DIR=" + folder, "HOME=" + folder,
                           "PULSE_CLIENTCONFIG=" + folder + "/client.conf"};
    {
        WindowSession session{options};
        ASSERT_TRUE(session.ExpectShown());
        // A refused answer beeps, which opens the sound output.
        session.Type({Characters("x")[0], Enter()});
        ASSERT_TRUE(session.ExpectShown());
        session.X().RequestClose(session.Window());
        const auto status = session.WaitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_EQ(session.Game().Output(), "");
    }
    std::filesystem::remove_all(folder);
}

TEST(WindowStart, TheWindowCarriesTheGamesIcon) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    // Width, height, then the pixels as 0xAARRGGBB, row by row.
    const std::vector<unsigned long> icon = session.X().Cardinals(session.Window(), "_NET_WM_ICON");
    ASSERT_GE(icon.size(), 2u);
    ASSERT_EQ(icon[0], 64u);
    ASSERT_EQ(icon[1], 64u);
    ASSERT_EQ(icon.size(), 2u + 64u * 64u);
    const auto at = [&icon](int x, int y) {
        return icon[2 + static_cast<std::size_t>(y) * 64 + x];
    };
    EXPECT_EQ(at(0, 0) >> 24, 0u) << "the corner is transparent";
    EXPECT_EQ(at(5, 32), 0xFFAA5500u) << "the brown background";
    EXPECT_EQ(at(32, 32), 0xFF55FFFFu) << "the middle cross, light cyan";
}

}  // namespace
}  // namespace noughts::window_test
