// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/console_font.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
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
    const std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path, "rb")};
    if (!file) {
        Fail(path, std::strerror(errno));
    }
    std::vector<std::uint8_t> data(maxFileBytes + 1);
    const std::size_t length = std::fread(data.data(), 1, data.size(), file.get());
    if (std::ferror(file.get()) != 0) {
        Fail(path, std::strerror(errno));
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
