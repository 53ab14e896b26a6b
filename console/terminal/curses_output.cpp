// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/curses_output.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace noughts {

// Collects what curses writes in an anonymous memory file, whose offset doubles as the count of
// bytes waiting; Take copies them out and rewinds.
CursesOutput::CursesOutput() {
    const int fd = memfd_create("noughts-screen", MFD_CLOEXEC);
    if (fd >= 0) {
        stream_ = fdopen(fd, "w");
        if (stream_ == nullptr) {
            // A failed fdopen leaves the descriptor open and still ours.
            close(fd);
        }
    }
    if (stream_ == nullptr) {
        throw std::runtime_error("cannot make the screen's output buffer");
    }
}

CursesOutput::~CursesOutput() {
    std::fclose(stream_);
}

std::string CursesOutput::Take() {
    const int fd = fileno(stream_);
    const off_t length = lseek(fd, 0, SEEK_CUR);
    std::string bytes;
    if (length <= 0) {
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A short read resumes at `at`; pread leaves the file's offset alone.
        const ssize_t count =
            pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (count <= 0) {
            break;
        }
        at += static_cast<std::size_t>(count);
    }
    bytes.resize(at);
    [[maybe_unused]] const int truncated = ftruncate(fd, 0);
    // Truncating does not move the offset: after 100 bytes taken, the next write would land behind
    // 100 zero bytes.
    lseek(fd, 0, SEEK_SET);
    return bytes;
}

}  // namespace noughts
