// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/pulse_server.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cassert>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace noughts::testing {

namespace {

using namespace std::chrono_literals;

std::filesystem::path MakeFolder() {
    // In the temporary folder, which keeps the path short: the socket's name must fit in
    // sockaddr_un.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "noughts-pulse-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the sound server: " +
                                 std::string(std::strerror(errno)));
    }
    return pattern;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

bool Connects(const std::filesystem::path& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

PulseServer::PulseServer(const std::vector<std::string>& sinkNames)
    : sinkNames_(sinkNames), folder_(MakeFolder()) {
    assert(!sinkNames_.empty());
    socket_ = folder_ / "native";
    clientConfig_ = folder_ / "client.conf";
    if (socket_.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("the sound server's socket path is too long: " + socket_.string());
    }
    const std::filesystem::path runtime = folder_ / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(folder_ / "config");
    // The machine's daemon.conf could ask for other defaults; this one keeps to what the sink
    // is given, and never resamples.
    WriteFile(folder_ / "daemon.conf",
              "default-sample-format = s16le\n"
              "default-sample-rate = " +
                  std::to_string(sampleRateHz) +
                  "\n"
                  "default-sample-channels = 1\n"
                  "avoid-resampling = yes\n");
    WriteFile(clientConfig_, "autospawn = no\n");

    try {
        Start();
    } catch (...) {
        std::filesystem::remove_all(folder_);
        throw;
    }
}

void PulseServer::Start() {
    const std::filesystem::path runtime = folder_ / "runtime";
    const std::string folder = folder_.string();
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(
        {"HOME=" + folder, "XDG_RUNTIME_DIR=" + runtime.string(),
         "XDG_CONFIG_HOME=" + folder + "/config", "XDG_STATE_HOME=" + folder + "/config",
         "PULSE_STATE_PATH=" + folder + "/config", "PULSE_RUNTIME_PATH=" + runtime.string(),
         "PULSE_CONFIG=" + folder + "/daemon.conf", "PULSE_CLIENTCONFIG=" + clientConfig_.string()},
        {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE", "DBUS_SESSION_BUS_ADDRESS",
         "DISPLAY", "WAYLAND_DISPLAY"});
    std::vector<std::string> command = {
        "pulseaudio",
        // No default.pa: only the modules below, never the machine's own setup.
        "-n",
        "--daemonize=no",
        "--use-pid-file=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--disallow-module-loading",
        "--log-target=stderr",
    };
    for (const std::string& sink : sinkNames_) {
        // No rewinds: a sink that rewinds plays some samples again in its monitor, which a
        // sound card's buffer would hide.
        command.insert(command.end(),
                       {"-L", "module-null-sink sink_name=" + sink + " format=s16le rate=" +
                                  std::to_string(sampleRateHz) + " channels=1 norewinds=1"});
    }
    command.insert(command.end(), {"-L", "module-native-protocol-unix auth-anonymous=1 socket=" +
                                             socket_.string()});
    options.output = test::Stream::file;
    options.error = test::Stream::file;
    options.outputFile = (folder_ / "log").string();
    process_ = std::make_unique<test::ChildProcess>(command, options);
    // The socket takes clients once the server has loaded its modules.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Connects(socket_)) {
        if (process_->WaitEnd(20ms) || std::chrono::steady_clock::now() > deadline) {
            const std::string log = Log();
            process_.reset();
            throw std::runtime_error("the private PulseAudio server did not start:\n" + log);
        }
    }
}

void PulseServer::Kill() {
    // As a server that crashes: its clients find their connections gone, and the socket file
    // stays behind for the next server to take over.
    if (process_) {
        process_->Stop(SIGKILL, 0ms);
        process_.reset();
    }
}

void PulseServer::Restart() {
    Kill();
    Start();
}

PulseServer::~PulseServer() {
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> PulseServer::ClientEnvironment(const std::string& sinkName) const {
    return {"PULSE_SERVER=" + Address(), "PULSE_SINK=" + sinkName,
            "PULSE_CLIENTCONFIG=" + clientConfig_.string(), "SDL_AUDIODRIVER=pulseaudio"};
}

void PulseServer::RestartSinkClock(const std::string& sinkName) const {
    for (const char* suspend : {"1", "0"}) {
        test::ChildProcess::Options options;
        options.environment = test::EnvironmentWith(ClientEnvironment());
        test::ChildProcess pactl(
            {"pactl", "--server=" + Address(), "suspend-sink", sinkName, suspend}, options);
        if (pactl.WaitEnd(10s) != 0) {
            throw std::runtime_error("pactl could not suspend or resume the sink " + sinkName);
        }
    }
}

std::string PulseServer::Log() const {
    std::ifstream in(folder_ / "log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PulseServer::Running() {
    return process_ && !process_->Ended();
}

}  // namespace noughts::testing
