// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/weston_server.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace noughts::window_test {

namespace {

// Runs one weston process in a runtime folder of its own and holds the constructor back until the
// socket appears there. The folder is made before the process starts, because weston's environment
// names it. ClientEnvironment hands out the same folder and socket name that weston was started
// with, which is how a client finds this server. The destructor ends the process first and then
// removes the folder.
constexpr char socketName[] = "noughts-test";

std::string MadeFolder() {
    // The process id keeps test processes that run side by side apart, and the counter keeps the
    // servers of one process apart.
    static std::atomic<int> count{0};
    const std::string path = ::testing::TempDir() + "noughts-weston-" + std::to_string(getpid()) +
                             "-" + std::to_string(count++);
    // A folder left behind under a process id that has come round again would still hold a socket,
    // and the wait would take that for the new one.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    // Sets the mode to exactly 0700, whatever the umask made of it: a runtime directory has to
    // belong to its user alone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

test::ChildProcess::Options WestonOptions(const std::string& folder,
                                          const std::vector<std::string>& settings) {
    std::vector<std::string> all = settings;
    all.push_back("XDG_RUNTIME_DIR=" + folder);
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(all, {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
    options.output = test::Stream::file;
    options.error = test::Stream::file;
    // Beside the folder and not in it, so that the destructor's remove_all does not take the log
    // away.
    options.outputFile = folder + ".log";
    return options;
}

std::vector<std::string> WestonArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {NOUGHTS_WESTON, "--idle-time=0",
                                     std::string{"--socket="} + socketName};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Waits for `path` to be made in `folder`, watching the folder, for at most `limit`.
bool WaitForEntry(const std::string& folder, const std::string& path,
                  std::chrono::milliseconds limit) {
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) {
        return false;
    }
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    const auto end = std::chrono::steady_clock::now() + limit;
    bool there = false;
    // Looked at once the watch is in place, then after each change in the folder.
    while (!(there = std::filesystem::exists(path))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd changed{watch, POLLIN, 0};
        // A timeout (0) and an error (-1) both end the wait with `there` still false. A remainder
        // under one millisecond is cut to 0 and counts as expired.
        if (left.count() <= 0 || poll(&changed, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char events[4096];
        // Empties the queue; events left in it would make the next poll return at once, and the
        // loop would spin. The descriptor does not block, so read fails when nothing is left and
        // the loop ends.
        while (read(watch, events, sizeof events) > 0) {
        }
    }
    close(watch);
    return there;
}

}  // namespace

WestonServer::WestonServer(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& settings)
    : folder_(MadeFolder()),
      process_(WestonArguments(arguments), WestonOptions(folder_, settings)) {
    if (!WaitForEntry(folder_, folder_ + "/" + socketName, std::chrono::seconds{20})) {
        throw std::runtime_error("weston made no socket; it wrote: " + process_.Output());
    }
}

WestonServer::~WestonServer() {
    process_.Stop(SIGTERM, std::chrono::seconds{2});
    std::filesystem::remove_all(folder_);
}

std::vector<std::string> WestonServer::ClientEnvironment() const {
    return {std::string{"WAYLAND_DISPLAY="} + socketName,
            "XDG_RUNTIME_DIR=" + folder_,
            "DISPLAY=",
            "SDL_VIDEODRIVER=wayland",
            "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=0"};
}

}  // namespace noughts::window_test
