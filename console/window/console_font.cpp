// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/console_font.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "console/window/gunzip.hpp"

namespace noughts {

namespace {

// A PSF1 file holds at most 512 glyphs of 255 rows and a Unicode table; console fonts are a
// few kilobytes. Anything far larger is not a console font, packed or unpacked.
constexpr std::size_t maxFileBytes = 1 << 20;
constexpr std::size_t maxFontBytes = 1 << 20;

[[noreturn]] void Fail(const char* path, const std::string& why) {
    throw std::runtime_error("cannot use the console font " + std::string{path} + ": " + why +
                             " (it comes with the " + consoleFontPackage + " package)");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::variant<Font8x16, std::string> ConsoleFontFromGzip(std::span<const std::uint8_t> file) {
    auto unpacked = Gunzip(file, maxFontBytes);
    if (auto* error = std::get_if<std::string>(&unpacked)) {
        return std::move(*error);
    }
    return Font8x16::FromPsf1(std::get<std::vector<std::uint8_t>>(unpacked));
}

Font8x16 LoadConsoleFont(const char* path) {
    // Opening a FIFO or a device for reading may wait for a writer for good; without
    // blocking, the open returns at once, and anything but a regular file is refused before a
    // byte is read.
    const FileDescriptor file{open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.Get() < 0) {
        Fail(path, std::strerror(errno));
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        Fail(path, std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        Fail(path, std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        Fail(path, "not a regular file");
    }
    std::vector<std::uint8_t> data(maxFileBytes + 1);
    std::size_t length = 0;
    while (length < data.size()) {
        const ssize_t got = read(file.Get(), data.data() + length, data.size() - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail(path, std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    if (length > maxFileBytes) {
        Fail(path, "the file is too large for a console font");
    }
    data.resize(length);
    auto font = ConsoleFontFromGzip(data);
    if (auto* error = std::get_if<std::string>(&font)) {
        Fail(path, *error);
    }
    return std::get<Font8x16>(font);
}

}  // namespace noughts
