// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/wayland_probe.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/window/wayland_wire.hpp"

namespace noughts {

namespace {

// The requests of wl_display (object 1) that the probe sends.
constexpr std::uint16_t syncOpcode = 0;
constexpr std::uint16_t getRegistryOpcode = 1;

// Closes the descriptor when the probe is done with it, whichever way.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would hold the same number, and its destructor would close the descriptor a second
    // time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Where libwayland's wl_display_connect looks for the display, or nullopt with `problem` set.
std::optional<std::string> SocketPath(std::string& problem) {
    const char* variable = std::getenv("WAYLAND_DISPLAY");
    const std::string name = variable != nullptr ? variable : "wayland-0";
    if (name.starts_with('/')) {
        return name;
    }
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    // A relative folder counts as not set. An absolute name never gets here, so it works without
    // XDG_RUNTIME_DIR.
    if (folder == nullptr || folder[0] != '/') {
        problem = "the Wayland display \"" + name +
                  "\" is looked for in XDG_RUNTIME_DIR, which is not set to a folder";
        return std::nullopt;
    }
    return std::string{folder} + "/" + name;
}

// Reads messages until the answer is complete. Returns nullopt when the display closed the
// connection or did not answer within `limit`.
std::optional<RegistryAnswer> ReadAnswer(int fd, std::chrono::milliseconds limit) {
    // One end for the whole answer: a display that sends its bytes in small pieces does not
    // lengthen the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::uint8_t> received;
    RegistryAnswer answer;
    for (;;) {
        // On the first pass `received` is empty, so nothing is read and the state stays `waiting`.
        const std::size_t read = ReadRegistryMessages(received, answer);
        if (answer.state != RegistryAnswer::State::waiting) {
            return answer;
        }
        // Only whole messages go; a partial one moves to the front for the next bytes to complete.
        // Of 30 bytes that hold a message of 12 and the start of one of 20, the last 18 stay.
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(read));

        // Rounded up, 0.4 ms left still waits 1 ms rather than giving up early. Past the end the
        // value is held at 0, because poll takes a negative timeout as no limit.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int ready =
            poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        std::array<std::uint8_t, 4096> chunk{};
        const ssize_t count = recv(fd, chunk.data(), chunk.size(), 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes mean that the display closed its end before the answer was complete.
        if (count <= 0) {
            return std::nullopt;
        }
        received.insert(received.end(), chunk.begin(), chunk.begin() + count);
    }
}

}  // namespace

std::optional<std::string> WaylandDisplayProblem(std::chrono::milliseconds limit) {
    if (const char* handedOver = std::getenv("WAYLAND_SOCKET"); handedOver != nullptr) {
        return std::nullopt;
    }
    std::string problem;
    const std::optional<std::string> path = SocketPath(problem);
    if (!path) {
        return problem;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing NUL: with the 108 bytes that Linux gives sun_path, 107
    // characters are the most that fit.
    if (path->size() >= sizeof address.sun_path) {
        return "the Wayland display's path is too long: " + *path;
    }
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.Get() < 0 ||
        connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return "no Wayland display answers at " + *path + " (" + std::strerror(errno) + ")";
    }

    // Each request is three words, 12 bytes: the object, the size and opcode (0x000C0001 for
    // get_registry), and the id for the new object. The sync goes second because the display
    // handles requests in order, so its callback is done only after the registry's globals were
    // sent.
    const std::array<std::uint32_t, 6> requests = {
        waylandDisplayId, (12u << 16) | getRegistryOpcode, waylandRegistryId,
        waylandDisplayId, (12u << 16) | syncOpcode,        waylandCallbackId};
    // MSG_NOSIGNAL turns a connection already closed into an error here instead of a SIGPIPE that
    // would end the process.
    if (send(socket.Get(), requests.data(), sizeof requests, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof requests)) {
        return "the Wayland display at " + *path + " closed the connection";
    }
    const std::optional<RegistryAnswer> answer = ReadAnswer(socket.Get(), limit);
    if (!answer || answer->state == RegistryAnswer::State::malformed) {
        return "the Wayland display at " + *path + " does not answer";
    }
    if (answer->state == RegistryAnswer::State::refused) {
        return "the Wayland display at " + *path + " refused the window's first requests";
    }
    // Only the state `done` is left here, so the list of globals is complete and a missing seat is
    // final.
    if (!answer->seat) {
        return "the Wayland display at " + *path +
               " offers no seat, so no keyboard would "
               "reach the window";
    }
    return std::nullopt;
}

}  // namespace noughts
