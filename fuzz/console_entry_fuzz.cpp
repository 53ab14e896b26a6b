// SPDX-License-Identifier: GPL-2.0-or-later

// The console's ReadLine and ReadField on the headless platform, typed at with arbitrary keys:
// one byte per key, bytes from 0xF0 on standing for the keys without a character. Byte 0
// picks the operation. Nothing may crash; a Ctrl+C ends the program through the break
// sequence; ReadLine's answer is at most 255 characters and stands on the screen from the
// cell after the prompt, followed by blanks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "tests/support/strength_prompt.hpp"

namespace {

using noughts::Console;
using noughts::ProgramEnd;
using noughts::HeadlessPlatform;
using noughts::HeadlessScriptEnded;
using noughts::Key;
using noughts::ScreenModel;

constexpr std::array<std::uint8_t, 16> extendedScans = {noughts::scancode::left,
                                                        noughts::scancode::right,
                                                        noughts::scancode::home,
                                                        noughts::scancode::end,
                                                        noughts::scancode::del,
                                                        noughts::scancode::insert,
                                                        noughts::scancode::up,
                                                        noughts::scancode::down,
                                                        noughts::scancode::f1,
                                                        noughts::scancode::altQ,
                                                        noughts::scancode::pageUp,
                                                        noughts::scancode::pageDown,
                                                        noughts::scancode::f12,
                                                        noughts::scancode::shiftTab,
                                                        0,
                                                        3};

Key KeyOf(std::uint8_t byte) {
    if (byte >= 0xF0) {
        return Key::Extended(extendedScans[byte % extendedScans.size()]);
    }
    return Key::Character(byte);
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The prompt of the strength question: 45 characters, so the answer starts in column 46.
constexpr noughts::TextView prompt = noughts::test::strengthPrompt;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    HeadlessPlatform platform;
    for (std::size_t i = 1; i < size; ++i) {
        platform.Press(KeyOf(data[i]));
    }
    Console console(platform);
    console.SetUpScreen();
    console.SetColour(10, 6, 6);
    console.ClearScreen();
    console.MoveCursor(19, 1);
    const bool field = data[0] % 2 == 1;
    try {
        if (field) {
            const auto answer = console.ReadField("Who starts (0=EXIT,1=YOU,2=I) ");
            Check(answer ? answer->size() <= 255 : console.End() == ProgramEnd::WithStatus(0));
        } else {
            const auto read = console.ReadLine(prompt);
            if (!read) {
                // The break sequence, after a key.
                Check(console.End() == ProgramEnd::WithStatus(0));
                return 0;
            }
            const noughts::Text& answer = *read;
            Check(answer.size() <= 255);
            const ScreenModel& screen = console.Screen();
            const int start = 18 * ScreenModel::columns + 45;
            for (std::size_t i = 0; i <= answer.size(); ++i) {
                const int cell = start + static_cast<int>(i);
                const auto code =
                    screen.At(cell / ScreenModel::columns + 1, cell % ScreenModel::columns + 1)
                        .code;
                Check(code == (i < answer.size() ? static_cast<std::uint8_t>(answer[i]) : 32));
            }
        }
    } catch (const HeadlessScriptEnded&) {
        // The keys ran out before Enter.
    }
    return 0;
}
