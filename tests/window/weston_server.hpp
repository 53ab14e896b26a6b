// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace noughts::window_test {

// A weston of the test's own, in a runtime folder of its own (removed when the object goes),
// listening on a socket there, its log in a file beside the folder.
class WestonServer {
public:
    // Starts weston with `arguments` (the back end, the shell, the output) beside the socket's
    // and the runtime folder's, and `settings` (NAME=value) on top of this process's
    // environment. Returns once the socket is there; throws std::runtime_error, with weston's
    // log, when it does not come.
    WestonServer(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& settings);
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    const std::string& RuntimeFolder() const { return folder_; }
    // The settings under which a client finds this weston and no X display.
    std::vector<std::string> ClientEnvironment() const;
    std::string Log() const { return process_.Output(); }
    test::ChildProcess& Process() { return process_; }

private:
    std::string folder_;
    test::ChildProcess process_;
};

}  // namespace noughts::window_test
