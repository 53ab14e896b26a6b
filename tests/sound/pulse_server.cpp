// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/pulse_server.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace noughts::testing {

namespace {

using namespace std::chrono_literals;

// Runs a private sound server inside a temporary folder and tells clients how to reach it. The
// constructor fixes the paths first, since both environment builders read them, then writes the
// configuration files, brings up a session bus if PipeWire is asked for, and calls Start. Start
// launches the programs and polls with WaitUntil until the server answers. Kill and Restart touch
// only the launched programs: the folder, the configuration and the session bus outlive them, so
// clients find a restarted server at the same address.
std::filesystem::path MakeFolder() {
    // In the temporary folder, which keeps the path short: the socket's name must fit in
    // sockaddr_un.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "noughts-pulse-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` itself is the folder's
    // real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the sound server: " +
                                 std::string(std::strerror(errno)));
    }
    return pattern;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // A stream that failed to open stays in its failed state through the insertion, so this one
    // test covers the opening too.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Tells whether somebody listens on the socket. The file's existence would prove nothing, since a
// killed server leaves its socket file behind; only a connection that succeeds does. The
// connection is dropped at once.
bool Connects(const std::filesystem::path& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is never copied into, so the path always ends in
    // a null. A longer path would be cut silently, which is why the constructor checks the length
    // beforehand.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// PipeWire with no device of its own: the dummy driver clocks the graph at the sinks' rate,
// and each null sink is a node that its clients' streams are linked to.
std::string PipeWireConfig(const std::vector<std::string>& sinkNames, int sampleRateHz) {
    // The one rate is the graph's default, its only allowed rate and each sink's own, so the graph
    // cannot switch to a client's rate and make the sinks resample.
    const std::string rate = std::to_string(sampleRateHz);
    std::string config =
        "context.properties = {\n"
        "    core.daemon = true\n"
        "    core.name = pipewire-0\n"
        "    default.clock.rate = " +
        rate +
        "\n"
        "    default.clock.allowed-rates = [ " +
        rate +
        " ]\n"
        "}\n"
        "context.spa-libs = {\n"
        "    audio.convert.* = audioconvert/libspa-audioconvert\n"
        "    support.* = support/libspa-support\n"
        "}\n"
        "context.modules = [\n"
        "    { name = libpipewire-module-rt flags = [ ifexists nofail ] }\n"
        "    { name = libpipewire-module-protocol-native }\n"
        "    { name = libpipewire-module-metadata }\n"
        "    { name = libpipewire-module-spa-device-factory }\n"
        "    { name = libpipewire-module-spa-node-factory }\n"
        "    { name = libpipewire-module-client-node }\n"
        "    { name = libpipewire-module-client-device }\n"
        "    { name = libpipewire-module-access }\n"
        "    { name = libpipewire-module-adapter }\n"
        "    { name = libpipewire-module-link-factory }\n"
        "    { name = libpipewire-module-session-manager }\n"
        "]\n"
        "context.objects = [\n"
        "    { factory = spa-node-factory args = { factory.name = support.node.driver\n"
        "        node.name = Dummy-Driver node.group = pipewire.dummy priority.driver = 20000 } "
        "}\n";
    // The first sink is the default one: the highest priority.
    int priority = 2000;
    // Priorities count down from 2000 in the order of the names: three sinks get 2000, 1999 and
    // 1998. All stay far below the dummy driver's 20000, so no sink takes the clock from it.
    for (const std::string& sink : sinkNames) {
        const std::string p = std::to_string(priority--);
        config +=
            "    { factory = adapter args = { factory.name = support.null-audio-sink\n"
            "        node.name = \"" +
            sink +
            "\" media.class = Audio/Sink object.linger = true\n"
            "        audio.position = [ MONO ] audio.rate = " +
            rate +
            "\n"
            "        priority.driver = " +
            p + " priority.session = " + p + " } }\n";
    }
    return config + "]\n";
}

}  // namespace

PulseServer::PulseServer(const std::vector<std::string>& sinkNames, ServerKind kind)
    : kind_(kind), sinkNames_(sinkNames), folder_(MakeFolder()) {
    // SinkName returns the first name, and the default client environment is built on it, so there
    // must be one.
    assert(!sinkNames_.empty());
    runtime_ = folder_ / "runtime";
    // PulseAudio is told on its command line where to put its socket, while pipewire-pulse makes
    // its own under the runtime folder. Address and the readiness checks use this path, so it must
    // agree with what ServerEnvironment says.
    socket_ = kind_ == ServerKind::pulseAudio ? folder_ / "native" : runtime_ / "pulse" / "native";
    clientConfig_ = folder_ / "client.conf";
    try {
        // For PipeWire this is the longest path that Connects gets: /runtime/pulse/native adds 21
        // characters to the folder, /runtime/pipewire-0 adds 19 and /bus adds 4, so one check
        // covers them all. A path of exactly the array's size is refused as well, as the ending
        // null needs a byte.
        if (socket_.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
            throw std::runtime_error("the sound server's socket path is too long: " +
                                     socket_.string());
        }
        std::filesystem::create_directories(runtime_);
        // A runtime folder is expected to be open to its owner alone, whatever the umask made of
        // it.
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder_ / "config");
        // The machine's daemon.conf could ask for other defaults; this one keeps to what the
        // sink is given, and never resamples.
        WriteFile(folder_ / "daemon.conf",
                  "default-sample-format = s16le\n"
                  "default-sample-rate = " +
                      std::to_string(sampleRateHz) +
                      "\n"
                      "default-sample-channels = 1\n"
                      "avoid-resampling = yes\n");
        // Matters most after Kill: a client that finds no server then fails instead of bringing up
        // another one in its place.
        WriteFile(clientConfig_, "autospawn = no\n");
        if (kind_ == ServerKind::pipeWire) {
            WriteFile(folder_ / "pipewire.conf", PipeWireConfig(sinkNames_, sampleRateHz));
            // WirePlumber and the pulse server want a session bus; the machine's, if any,
            // is not theirs to use.
            const std::filesystem::path bus = folder_ / "bus";
            test::ChildProcess::Options options;
            options.environment = test::EnvironmentWith(ServerEnvironment());
            options.error = test::Stream::file;
            options.outputFile = (folder_ / "dbus.log").string();
            sessionBus_ = std::make_unique<test::ChildProcess>(
                std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                         "--address=unix:path=" + bus.string()},
                options);
            // The bus must answer before Start, because WirePlumber and pipewire-pulse look for it
            // at this same path. No server program has been launched yet, so the wait can be cut
            // short only by the bus itself ending.
            WaitUntil([&bus] { return Connects(bus); }, "the session bus");
        }
        Start();
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the cleanup is done here.
        // The programs go first, as they use the bus and write into the folder. An error from
        // WaitUntil already carries the text of the logs, so removing the files loses nothing.
        processes_.clear();
        sessionBus_.reset();
        std::filesystem::remove_all(folder_);
        throw;
    }
}

// Shared by the session bus and the server's programs, so that they agree on the folders and on
// the bus address. PULSE_RUNTIME_PATH depends on the kind: for PipeWire it is the folder that
// holds socket_, for PulseAudio it is not, since the socket's path is given there explicitly.
std::vector<std::string> PulseServer::ServerEnvironment() const {
    const std::string folder = folder_.string();
    return {
        "HOME=" + folder,
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "XDG_CONFIG_HOME=" + folder + "/config",
        "XDG_STATE_HOME=" + folder + "/config",
        "XDG_DATA_HOME=" + folder + "/config",
        "PULSE_STATE_PATH=" + folder + "/config",
        "PULSE_RUNTIME_PATH=" +
            (kind_ == ServerKind::pulseAudio ? runtime_.string() : (runtime_ / "pulse").string()),
        "PULSE_CONFIG=" + folder + "/daemon.conf",
        "PULSE_CLIENTCONFIG=" + clientConfig_.string(),
        "PIPEWIRE_RUNTIME_DIR=" + runtime_.string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/bus"};
}

void PulseServer::Launch(const std::vector<std::string>& command,
                         const std::vector<std::string>& settings) {
    test::ChildProcess::Options options;
    // Inherited from the machine, these variables could turn a program towards another server,
    // sink or display.
    options.environment = test::EnvironmentWith(
        settings, {"PULSE_SERVER", "PULSE_SINK", "PULSE_SOURCE", "PULSE_COOKIE", "PIPEWIRE_REMOTE",
                   "DISPLAY", "WAYLAND_DISPLAY"});
    options.output = test::Stream::file;
    options.error = test::Stream::file;
    const std::filesystem::path log =
        folder_ / (std::filesystem::path(command.front()).filename().string() + ".log");
    options.outputFile = log.string();
    processes_.push_back(std::make_unique<test::ChildProcess>(command, options));
    // A restart launches the same programs again under the same log names. Each path is kept once,
    // or Log would print the file twice.
    if (std::find(logs_.begin(), logs_.end(), log) == logs_.end()) {
        logs_.push_back(log);
    }
}

// For the servers' sockets and the session bus: a socket tells no one when it starts to take
// connections (only PulseAudio could say it is ready, through systemd's notification), so it is
// tried again every 20 ms, without starting a process, until it does.
template <typename Ready>
void PulseServer::WaitUntil(Ready ready, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!ready()) {
        // One program that has ended is enough to give up, even if the others still run: the
        // server needs them all, and waiting out the deadline would only delay the error.
        const bool ended = std::any_of(processes_.begin(), processes_.end(),
                                       [](const auto& process) { return process->Ended(); }) ||
                           (sessionBus_ && sessionBus_->Ended());
        if (ended || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(std::string("the private sound server did not start (") +
                                     what + "):\n" + Log());
        }
        std::this_thread::sleep_for(20ms);
    }
}

void PulseServer::Start() {
    if (kind_ == ServerKind::pulseAudio) {
        StartPulseAudio();
    } else {
        StartPipeWire();
    }
}

void PulseServer::StartPulseAudio() {
    // Staying in the foreground keeps the server the very process that was launched, so Ended and
    // Kill act on it and not on a parent that has exited. An idle time of -1 means that it never
    // leaves for want of clients. Its messages go to stderr, which Launch sends to the log.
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
    // Comes after the sinks, so that they exist by the time the socket takes a client. The wait
    // below depends on this order.
    command.insert(command.end(), {"-L", "module-native-protocol-unix auth-anonymous=1 socket=" +
                                             socket_.string()});
    Launch(command, ServerEnvironment());
    // The socket takes clients once the server has loaded its modules.
    WaitUntil([this] { return Connects(socket_); }, "its socket");
}

void PulseServer::StartPipeWire() {
    const std::vector<std::string> settings = ServerEnvironment();
    Launch({"pipewire", "-c", (folder_ / "pipewire.conf").string()}, settings);
    WaitUntil([this] { return Connects(runtime_ / "pipewire-0"); }, "PipeWire's socket");
    // WirePlumber makes each sink's monitor ports when it takes the sink over. A stream that
    // comes before that is linked to the sink while WirePlumber 0.4 still sets the sink's
    // format, and that link can wait for the format for good: the monitor records nothing.
    // pw-link's watch of the ports, started before WirePlumber, tells when every sink has its
    // monitor; on a terminal of its own it writes each port as it comes.
    test::ChildProcess::Options watch;
    watch.environment = test::EnvironmentWith(settings);
    watch.output = test::Stream::terminal;
    test::ChildProcess ports({"pw-link", "--monitor", "--output"}, watch);
    Launch({"wireplumber"}, settings);
    Launch({"pipewire-pulse"}, settings);
    WaitForMonitorPorts(ports);
    // The pulse server takes clients once its socket does, and then names the sink that
    // WirePlumber chose (or, before WirePlumber has said, the sink of the highest priority,
    // which is the same one).
    WaitUntil([this] { return Connects(socket_); }, "the pulse server's socket");
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(ClientEnvironment());
    options.output = test::Stream::file;
    options.outputFile = (folder_ / "default-sink").string();
    test::ChildProcess pactl({"pactl", "--server=" + Address(), "get-default-sink"}, options);
    if (pactl.WaitEnd(10s) != 0 || pactl.Output() != SinkName() + "\n") {
        throw std::runtime_error("the private sound server did not start (the pulse server "
                                 "named the default sink \"" +
                                 pactl.Output() + "\"):\n" + Log());
    }
}

void PulseServer::WaitForMonitorPorts(test::ChildProcess& watch) {
    std::vector<std::string> missing;
    for (const std::string& sink : sinkNames_) {
        missing.push_back(sink + ":monitor_");
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string seen;
    std::string line;
    while (!missing.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{watch.OutputFd(), POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        char buffer[4096];
        const ssize_t count = polled > 0 ? read(watch.OutputFd(), buffer, sizeof buffer) : 0;
        if (count <= 0) {
            throw std::runtime_error(
                "the private sound server did not start (WirePlumber's monitor ports; pw-link "
                "saw:\n" +
                seen + "):\n" + Log());
        }
        seen.append(buffer, static_cast<std::size_t>(count));
        line.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end = line.find('\n'); end != std::string::npos; end = line.find('\n')) {
            const std::string port = line.substr(0, end);
            line.erase(0, end + 1);
            std::erase_if(missing, [&port](const std::string& prefix) {
                return port.find(prefix) != std::string::npos;
            });
        }
    }
}

void PulseServer::Kill() {
    // As a server that crashes: its clients find their connections gone, and the socket files
    // stay behind for the next server to take over.
    while (!processes_.empty()) {
        // With no grace the programs cannot take leave of their clients. Working from the back
        // ends pipewire-pulse first and PipeWire last. The list ends up empty, which makes Running
        // false and a second Kill harmless.
        processes_.back()->Stop(SIGKILL, 0ms);
        processes_.pop_back();
    }
}

void PulseServer::Pause() {
    // The pulse server is the last program started, for either kind.
    processes_.back()->Signal(SIGSTOP);
}

void PulseServer::Resume() {
    processes_.back()->Signal(SIGCONT);
}

void PulseServer::Restart() {
    // Does nothing after an earlier Kill. It also clears what a Start that threw left running, so
    // Restart can be tried again.
    Kill();
    Start();
}

PulseServer::~PulseServer() {
    processes_.clear();
    sessionBus_.reset();
    std::error_code ignored;
    // The overload with an error code reports a failure instead of throwing, and an exception
    // leaving a destructor would end the test program.
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> PulseServer::ClientEnvironment(const std::string& sinkName,
                                                        AudioClient client) const {
    std::vector<std::string> settings = {"PULSE_SERVER=" + Address(), "PULSE_SINK=" + sinkName,
                                         "PULSE_CLIENTCONFIG=" + clientConfig_.string()};
    if (client == AudioClient::pulseStream) {
        // Set and empty, as the game reads it: no driver of SDL's is chosen.
        settings.emplace_back("SDL_AUDIODRIVER=");
    } else if (client == AudioClient::sdlPulseAudio) {
        settings.emplace_back("SDL_AUDIODRIVER=pulseaudio");
    } else if (client == AudioClient::sdlPipeWire) {
        // The native driver does not go through the pulse socket, so PULSE_SERVER and PULSE_SINK
        // do not steer it. It needs the folder, the name of PipeWire's socket there, and the sink
        // as its target node.
        settings.insert(settings.end(),
                        {"SDL_AUDIODRIVER=pipewire", "PIPEWIRE_RUNTIME_DIR=" + runtime_.string(),
                         "PIPEWIRE_REMOTE=pipewire-0", "PIPEWIRE_NODE=" + sinkName});
    }
    return settings;
}

std::string PulseServer::SinkInputs() const {
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(ClientEnvironment());
    options.output = test::Stream::file;
    options.outputFile = folder_.string() + "/sink-inputs.txt";
    test::ChildProcess pactl({"pactl", "--server=" + Address(), "list", "sink-inputs"}, options);
    // A timeout and a failed pactl both give the empty text, so a caller cannot tell one from the
    // other.
    return pactl.WaitEnd(std::chrono::seconds(10)) == 0 ? pactl.Output() : std::string();
}

void PulseServer::RestartSinkClock(const std::string& sinkName) const {
    if (kind_ == ServerKind::pipeWire) {
        // PipeWire's graph runs at its driver's pace from the start; a suspended sink would
        // stop the streams linked to it instead.
        return;
    }
    // 1 suspends and 0 resumes. Each pactl is waited for before the next one starts, so the resume
    // cannot overtake the suspend.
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
    std::stringstream text;
    for (const std::filesystem::path& log : logs_) {
        std::ifstream in(log);
        text << "== " << log.filename().string() << "\n";
        // An empty log would put the stream in a failed state and hide the logs after it.
        if (in.peek() != std::ifstream::traits_type::eof()) {
            text << in.rdbuf();
        }
    }
    return text.str();
}

bool PulseServer::Running() {
    // The test for an empty list is needed because none_of holds for no elements, and a killed
    // server would count as running. With PipeWire, one ended program of the three makes this
    // false; the session bus is not asked.
    return !processes_.empty() &&
           std::none_of(processes_.begin(), processes_.end(),
                        [](const auto& process) { return process->Ended(); });
}

}  // namespace noughts::testing
