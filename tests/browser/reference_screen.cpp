// SPDX-License-Identifier: GPL-2.0-or-later

// The screens the browser tests expect: the game runs on the headless console with the keys
// the test types at the page, the time of day the page is given, and the same console font;
// the screen it ends on is painted by the text-mode renderer in every blink phase.
//
//   noughts_reference_screen --time 15:37:42.19 --font default8x16.psf --out PREFIX KEY...
//
// A KEY is a keydown event's `key` value ("3", "Enter", "ArrowLeft", "Escape") or "Control+c",
// all typed at once. Writes PREFIX.rgba (the frames, 720 x 400 RGBA each, in the phases: all
// shown, cursor hidden, blinking cells hidden, both hidden) and PREFIX.json (the border colour,
// the rows as text, the tones and the alerts, and how the program stopped).

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "console/text/cp437_unicode.hpp"
#include "console/text/utf8_encode.hpp"
#include "console/textmode/palette.hpp"
#include "console/textmode/pixel_renderer.hpp"
#include "game/start_program.hpp"

namespace {

using namespace noughts;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "noughts_reference_screen: %s\n", message.c_str());
    std::exit(2);
}

int Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        Fail("not a number: " + std::string(text));
    }
    return value;
}

// HH:MM:SS.hh
TimeOfDay ParseTime(std::string_view text) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        Fail("a time of day is HH:MM:SS.hh, not " + std::string(text));
    }
    return TimeOfDay{Number(text.substr(0, 2)), Number(text.substr(3, 2)),
                     Number(text.substr(6, 2)), Number(text.substr(9, 2))};
}

Font8x16 LoadFont(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file), {}};
    auto font = Font8x16::FromPsf1(data);
    if (const auto* error = std::get_if<std::string>(&font)) {
        Fail(path + ": " + *error);
    }
    return std::get<Font8x16>(font);
}

// The PC key of a keydown event's `key` value, as the tests type them. The page's own mapping
// is not used here, so that the tests check it.
Key PcKey(std::string_view argument) {
    struct Named {
        std::string_view name;
        Key key;
    };
    // clang-format off
    constexpr Named named[] = {
        {"Enter",      Key::Character(13)},
        {"Escape",     Key::Character(27)},
        {"Backspace",  Key::Character(8)},
        {"Tab",        Key::Character(9)},
        {"Control+c",  Key::Character(3)},
        {"ArrowLeft",  Key::Extended(75)},
        {"ArrowRight", Key::Extended(77)},
        {"ArrowUp",    Key::Extended(72)},
        {"ArrowDown",  Key::Extended(80)},
        {"Home",       Key::Extended(71)},
        {"End",        Key::Extended(79)},
        {"Insert",     Key::Extended(82)},
        {"Delete",     Key::Extended(83)},
        {"F1",         Key::Extended(59)},
    };
    // clang-format on
    for (const Named& n : named) {
        if (n.name == argument) {
            return n.key;
        }
    }
    if (argument.size() == 1 && argument[0] >= ' ' && argument[0] <= '~') {
        return Key::Character(static_cast<std::uint8_t>(argument[0]));
    }
    Fail("no PC key for " + std::string(argument));
}

// A JSON string of the row's characters, as the code page 437 glyphs show them.
std::string RowJson(const ScreenModel& screen, int row) {
    std::string text = "\"";
    for (int column = 1; column <= ScreenModel::columns; ++column) {
        const std::uint8_t code = screen.At(row, column).code;
        if (code == '"' || code == '\\') {
            text += '\\';
        }
        text += EncodeUtf8(code < 0x20 || code == 0x7F ? U'?' : cp437ToUnicode[code]);
    }
    return text + "\"";
}

void WriteFrames(const ScreenModel& screen, const Font8x16& font, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    PixelFrame frame;
    for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{true, false},
                                   BlinkPhase{false, true}, BlinkPhase{false, false}}) {
        RenderFrame(screen, font, phase, frame);
        // Written here rather than by the page's own conversion, so that the tests check that.
        std::vector<char> rgba;
        rgba.reserve(frame.pixels.size() * 4);
        for (const std::uint32_t pixel : frame.pixels) {
            for (const int shift : {16, 8, 0, 24}) {
                rgba.push_back(static_cast<char>((pixel >> shift) & 0xFF));
            }
        }
        out.write(rgba.data(), static_cast<std::streamsize>(rgba.size()));
    }
    if (!out) {
        Fail("cannot write " + path);
    }
}

void WriteReport(const HeadlessPlatform& platform, std::optional<int> exitStatus,
                 const std::string& path) {
    const ScreenModel& screen = platform.Screen();
    std::ostringstream json;
    char border[8];
    std::snprintf(border, sizeof border, "%06X",
                  static_cast<unsigned>(PaletteRgb(screen.BorderColour())));
    json << "{\n  \"border\": \"" << border << "\",\n  \"rows\": [\n";
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        json << "    " << RowJson(screen, row) << (row < ScreenModel::rows ? ",\n" : "\n");
    }
    json << "  ],\n  \"tones\": [";
    const auto& tones = platform.Tones();
    for (std::size_t i = 0; i < tones.size(); ++i) {
        json << (i == 0 ? "\n" : ",\n") << "    {\"startCounts\": " << tones[i].start.count()
             << ", \"lengthCounts\": " << tones[i].length.count()
             << ", \"divisor\": " << tones[i].divisor << "}";
    }
    json << "\n  ],\n  \"alerts\": " << platform.Alerts().size() << ",\n  \"exitStatus\": ";
    if (exitStatus) {
        json << *exitStatus;
    } else {
        json << "null";
    }
    json << "\n}\n";
    std::ofstream out(path);
    out << json.str();
    if (!out) {
        Fail("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<TimeOfDay> time;
    std::string fontPath;
    std::string prefix;
    std::vector<std::string_view> keys;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--time" && i + 1 < argc) {
            time = ParseTime(argv[++i]);
        } else if (argument == "--font" && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (argument == "--out" && i + 1 < argc) {
            prefix = argv[++i];
        } else {
            keys.push_back(argument);
        }
    }
    if (!time || fontPath.empty() || prefix.empty()) {
        Fail("usage: noughts_reference_screen --time HH:MM:SS.hh --font FONT --out PREFIX KEY...");
    }
    const Font8x16 font = LoadFont(fontPath);

    HeadlessPlatform platform;
    platform.SetLocalTime(*time);
    for (const std::string_view key : keys) {
        platform.Press(PcKey(key));
    }

    std::optional<int> exitStatus;
    try {
        Console console{platform};
        exitStatus = StartProgram(console).status;
    } catch (const HeadlessScriptEnded&) {
        // The game waits for the next key: the screen the page shows by now.
    }
    WriteFrames(platform.Screen(), font, prefix + ".rgba");
    WriteReport(platform, exitStatus, prefix + ".json");
    return 0;
}
