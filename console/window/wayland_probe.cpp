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

namespace noughts {

namespace {

// The Wayland wire protocol: every message is a header of two 32-bit words in the host's
// byte order, the object's id and (size in bytes << 16 | opcode), then its arguments, each a
// 32-bit word but for strings: a length that counts the closing NUL, then the bytes, padded to
// a whole word.
constexpr std::uint32_t displayId = 1;   // wl_display, which every connection starts with
constexpr std::uint32_t registryId = 2;  // wl_registry, from wl_display.get_registry
constexpr std::uint32_t callbackId = 3;  // wl_callback, from wl_display.sync
constexpr std::uint16_t syncOpcode = 0;
constexpr std::uint16_t getRegistryOpcode = 1;
constexpr std::uint16_t displayErrorOpcode = 0;
constexpr std::uint16_t registryGlobalOpcode = 0;
constexpr std::uint16_t callbackDoneOpcode = 0;
constexpr std::size_t headerBytes = 8;

// Closes the descriptor when the probe is done with it, whichever way.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::uint32_t Word(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Where libwayland's wl_display_connect looks for the display, or nullopt with `problem` set.
std::optional<std::string> SocketPath(std::string& problem) {
    const char* variable = std::getenv("WAYLAND_DISPLAY");
    const std::string name = variable != nullptr ? variable : "wayland-0";
    if (name.starts_with('/')) {
        return name;
    }
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder == nullptr || folder[0] != '/') {
        problem = "the Wayland display \"" + name +
                  "\" is looked for in XDG_RUNTIME_DIR, which is not set to a folder";
        return std::nullopt;
    }
    return std::string{folder} + "/" + name;
}

// What the display's answer to get_registry and sync said: whether a seat was among the
// globals, or that the display refused the requests.
struct Answer {
    bool seat = false;
    bool refused = false;
};

// Reads messages until the sync's callback is done. Returns nullopt when the display closed
// the connection or did not answer within `limit`.
std::optional<Answer> ReadAnswer(int fd, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::uint8_t> received;
    Answer answer;
    for (;;) {
        std::size_t at = 0;
        while (received.size() - at >= headerBytes) {
            const std::uint8_t* message = received.data() + at;
            const std::uint32_t object = Word(message);
            const std::uint32_t sizeAndOpcode = Word(message + 4);
            const std::size_t size = sizeAndOpcode >> 16;
            const auto opcode = static_cast<std::uint16_t>(sizeAndOpcode & 0xFFFF);
            if (size < headerBytes) {
                return std::nullopt;
            }
            if (received.size() - at < size) {
                break;
            }
            if (object == callbackId && opcode == callbackDoneOpcode) {
                return answer;
            }
            if (object == displayId && opcode == displayErrorOpcode) {
                answer.refused = true;
                return answer;
            }
            // wl_registry.global: name, interface, version.
            if (object == registryId && opcode == registryGlobalOpcode && size >= headerBytes + 8) {
                const std::size_t length = Word(message + headerBytes + 4);
                if (length > 0 && headerBytes + 8 + length <= size) {
                    const std::string_view interface {
                        reinterpret_cast<const char*>(message + headerBytes + 8), length - 1
                    };
                    answer.seat = answer.seat || interface == "wl_seat";
                }
            }
            at += size;
        }
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at));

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
    if (path->size() >= sizeof address.sun_path) {
        return "the Wayland display's path is too long: " + *path;
    }
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.Get() < 0 ||
        connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return "no Wayland display answers at " + *path + " (" + std::strerror(errno) + ")";
    }

    const std::array<std::uint32_t, 6> requests = {
        displayId, (12u << 16) | getRegistryOpcode, registryId,
        displayId, (12u << 16) | syncOpcode,        callbackId};
    if (send(socket.Get(), requests.data(), sizeof requests, MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sizeof requests)) {
        return "the Wayland display at " + *path + " closed the connection";
    }
    const std::optional<Answer> answer = ReadAnswer(socket.Get(), limit);
    if (!answer) {
        return "the Wayland display at " + *path + " does not answer";
    }
    if (answer->refused) {
        return "the Wayland display at " + *path + " refused the window's first requests";
    }
    if (!answer->seat) {
        return "the Wayland display at " + *path +
               " offers no seat, so no keyboard would "
               "reach the window";
    }
    return std::nullopt;
}

}  // namespace noughts
