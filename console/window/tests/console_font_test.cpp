// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/console_font.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace noughts {
namespace {

// What LoadConsoleFont says about the file at `path`; empty when it loads.
std::string LoadError(const std::string& path) {
    // Only std::runtime_error is turned into text; another kind of exception leaves this function
    // and fails the test.
    try {
        LoadConsoleFont(path.c_str());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// Gives each test one path to fill as it needs: with a regular file through Write, or with a FIFO
// made in its place.
class ConsoleFontFileTest : public testing::Test {
protected:
    // The result is ignored, since a test that wrote nothing has no file to remove.
    void TearDown() override { std::remove(path_.c_str()); }

    // Writes `bytes` to a file of the test's own and returns its path.
    const std::string& Write(const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is handed out. A second call replaces the earlier content.
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_;
    }

    // The process id keeps test processes that run side by side from sharing a file.
    std::string path_ = testing::TempDir() + "console_font_test_" + std::to_string(getpid());
};

TEST_F(ConsoleFontFileTest, TheSystemFontLoadsWithTheGlyphsOfTheUnpackedFile) {
    // NOUGHTS_TEST_FONT: the same file, unpacked by gzip(1) at build time.
    std::ifstream file(NOUGHTS_TEST_FONT, std::ios::binary);
    // Stream buffer iterators take the bytes as they are, whereas formatted reading would skip
    // those that look like white space.
    const std::vector<std::uint8_t> unpacked{std::istreambuf_iterator<char>(file), {}};
    const auto expected = Font8x16::FromPsf1(unpacked);
    ASSERT_TRUE(std::holds_alternative<Font8x16>(expected));
    const Font8x16 font = LoadConsoleFont();
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
    for (int code = 0; code < 256; ++code) {
        for (int row = 0; row < 16; ++row) {
            ASSERT_EQ(font.Row(static_cast<std::uint8_t>(code), row),
                      std::get<Font8x16>(expected).Row(static_cast<std::uint8_t>(code), row))
                << code << " row " << row;
        }
    }
}

TEST_F(ConsoleFontFileTest, AMissingOrDamagedFileGivesOneLineNamingTheFileAndThePackage) {
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::ifstream packedFile(consoleFontPath, std::ios::binary);
    const std::string packed{std::istreambuf_iterator<char>(packedFile), {}};
    // An unreadable font would give an empty string here, and the cut file below would then be
    // empty instead of a font broken off halfway.
    ASSERT_GT(packed.size(), 100u);
    // Write runs while this array is built, so its file must stay untouched until the loop is
    // done. The space after \x10 ends the escape; a letter a directly behind it would be read as
    // another hex digit.
    const Case cases[] = {
        {"missing", "/nonexistent/default8x16.psf.gz", "No such file or directory"},
        {"a folder", "/", "Is a directory"},
        {"not packed", Write("\x36\x04\x02\x10 a font that was never gzipped"), "not gzip data"},
        {"a device", "/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string message = LoadError(c.path);
        EXPECT_EQ(message, "cannot use the console font " + c.path + ": " + c.reason +
                               " (it comes with the console-data package)")
            << c.name;
    }
    // Half of the file keeps the gzip magic, so the refusal must come from the missing rest and
    // not from the format check.
    const std::string cut = LoadError(Write(packed.substr(0, packed.size() / 2)));
    EXPECT_NE(cut.find("cut short (it comes with the console-data package)"), std::string::npos)
        << cut;
    EXPECT_EQ(cut.find('\n'), std::string::npos);
}

TEST_F(ConsoleFontFileTest, AFileOverOneMebibyteIsTooLargeEvenWhenItBeginsWithTheFont) {
    std::ifstream packedFile(consoleFontPath, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(packedFile), {}};
    ASSERT_LT(bytes.size(), std::size_t{1} << 20);
    // resize appends zeros, so the font stays intact at the front and the size, 1048577 bytes, is
    // one over the limit.
    bytes.resize((std::size_t{1} << 20) + 1);
    EXPECT_EQ(LoadError(Write(bytes)),
              "cannot use the console font " + path_ +
                  ": the file is too large for a console font (it comes with the console-data "
                  "package)");
    // Exactly 1048576 bytes must pass the size check. Whether the zeros behind the font are then
    // accepted is left open; only the size complaint is ruled out.
    bytes.resize(std::size_t{1} << 20);
    EXPECT_EQ(LoadError(Write(bytes)).find("too large"), std::string::npos);
}

TEST_F(ConsoleFontFileTest, AFifoIsRefusedAtOnceWithoutWaitingForAWriter) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // In a child, since a reader that waits for a writer waits for good; the alarm ends it.
    int pipeEnds[2];
    // The pipe is made before the fork so that both processes hold it; the child's message has no
    // other way back.
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGALRM ends a child that still waits after five seconds, which WIFEXITED below reports
        // as a failure.
        alarm(5);
        const std::string message = LoadError(path_);
        (void)!write(pipeEnds[1], message.data(), message.size());
        // _Exit leaves without exit handlers or destructors, so the child neither continues the
        // test run nor removes the FIFO.
        std::_Exit(0);
    }
    // While the parent held its own copy of the write end, the loop below would never see the end
    // of the data and would hang.
    close(pipeEnds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t got = 0; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the read of the FIFO never returned: " << status;
    EXPECT_EQ(message, "cannot use the console font " + path_ +
                           ": not a regular file (it comes with the console-data package)");
}

TEST(ConsoleFontFromGzip, GzipDataThatIsNoFontIsRefusedWithThePsfReason) {
    // "hello" packed by gzip -n.
    const std::vector<std::uint8_t> hello = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x03, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x86,
                                             0xa6, 0x10, 0x36, 0x05, 0x00, 0x00, 0x00};
    const auto result = ConsoleFontFromGzip(hello);
    // The data unpacks to five bytes without fault, so the reason must come from the font check.
    // It is the bare reason, without the file name that LoadConsoleFont puts before it.
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "not a PSF1 console font");
}

}  // namespace
}  // namespace noughts
