// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/browser_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <variant>

#include "console/browser/key_event_map.hpp"
#include "console/browser/page.hpp"
#include "console/browser/page_layout.hpp"
#include "console/browser/screen_reader.hpp"
#include "console/key_queue.hpp"
#include "console/pointer_pad.hpp"
#include "console/textmode/pixel_frame.hpp"

namespace noughts {

namespace {

// The keys and pointer events the page handed over since the console last collected them, in
// the order they came. The page calls in only while the game sleeps, never in the middle of a
// console operation.
std::vector<std::variant<KeyEventMeaning, PointerEvent>> input;

// Where the page writes a keydown event's `key` and `code` (UTF-8, each ending in a NUL)
// before it calls noughts_key_down.
constexpr std::size_t keyNameBytes = 64;
char keyNames[2 * keyNameBytes];

std::string_view KeyName(const char* at) {
    return std::string_view(at, strnlen(at, keyNameBytes));
}

double Milliseconds(PitDuration duration) {
    return static_cast<double>(ToNanosecondsCeil(duration).count()) / 1e6;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* noughts_key_names() {
    return keyNames;
}

// A keydown event; returns 1 when the event is the game's (the page then keeps the browser
// from acting on it), 0 when it is the browser's.
EMSCRIPTEN_KEEPALIVE int noughts_key_down(unsigned modifiers) {
    const KeyEventMeaning meaning =
        MapKeyEvent(KeyName(keyNames), KeyName(keyNames + keyNameBytes), modifiers);
    if (meaning.kind == KeyEventMeaning::Kind::browser) {
        return 0;
    }
    input.push_back(meaning);
    return 1;
}

// A press (0), a move while pressed (1) or a release (2) of a mouse's first button, a pen or
// one finger on the picture, at (x, y) in the pixels of its 720 x 400 frame; a place off the
// picture stands for one off the screen.
EMSCRIPTEN_KEEPALIVE void noughts_point(int action, double x, double y) {
    const auto cell =
        PixelFrame::CellAt(static_cast<long>(std::floor(x)), static_cast<long>(std::floor(y)));
    const auto kind = action == 0   ? PointerEvent::Action::press
                      : action == 1 ? PointerEvent::Action::move
                                    : PointerEvent::Action::release;
    input.push_back(PointerEvent{kind, cell ? cell->first : 0, cell ? cell->second : 0});
}

// The room for the game in CSS pixels (the visual viewport less the safe-area insets), the
// device pixel ratio, whether the key pad is shown and whether the device has a touch screen;
// at start and after every change.
EMSCRIPTEN_KEEPALIVE void noughts_resize(double left, double top, double width, double height,
                                         double devicePixelRatio, int padShown, int touchScreen) {
    PlacePage(CssRect{left, top, width, height}, devicePixelRatio, padShown != 0, touchScreen != 0);
}

}  // extern "C"

std::variant<Font8x16, std::string> PageConsoleFont() {
    auto font = Font8x16::FromPsf1(page::ConsoleFont());
    if (const auto* error = std::get_if<std::string>(&font)) {
        return "The console font default8x16.psf.gz cannot be used: " + *error;
    }
    return font;
}

BrowserPlatform::BrowserPlatform(Font8x16 font, const AnnouncerCues& cues)
    : epochMs_(page::NowMs()),
      speaker_([this] { return Now(); }),
      pixels_(std::move(font)),
      screenText_(cues) {}

PitDuration BrowserPlatform::Now() {
    return FromNanoseconds(SinceStart());
}

std::chrono::nanoseconds BrowserPlatform::SinceStart() const {
    return std::chrono::nanoseconds{
        static_cast<std::int64_t>(std::floor((page::NowMs() - epochMs_) * 1e6))};
}

TimeOfDay BrowserPlatform::LocalTime() {
    const int hundredths = page::LocalTimeHundredths();
    return TimeOfDay{hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                     hundredths % 100};
}

void BrowserPlatform::CollectInput(KeyQueue& keys) {
    for (const auto& each : input) {
        if (const auto* pointer = std::get_if<PointerEvent>(&each)) {
            PointAt(keys, *pointer, speaker_);
            continue;
        }
        // A character the PC could not type beeps, as the PC's keyboard handler did.
        const auto& typed = std::get<KeyEventMeaning>(each);
        TypeKey(
            keys,
            typed.kind == KeyEventMeaning::Kind::reject ? std::nullopt : std::optional{typed.key},
            speaker_);
    }
    input.clear();
    speaker_.FinishIfDue();
    Show(blink_clock::PhaseAt(SinceStart()));
}

std::optional<PitDuration> BrowserPlatform::NextWake() {
    std::optional<PitDuration> wake = speaker_.FinishDue();
    if (textMode_) {
        if (const auto change = pixels_.NextChange(SinceStart())) {
            const PitDuration blink = FromNanosecondsCeil(*change);
            wake = wake ? std::min(*wake, blink) : blink;
        }
    }
    return wake;
}

void BrowserPlatform::Sleep(std::optional<Wake> wake) {
    // Counted from now, after the drawing, which takes its time. setTimeout counts whole
    // milliseconds: rounded up, the sleep never ends early.
    if (!wake) {
        page::Sleep(-1.0);
        return;
    }
    const PitDuration now = Now();
    page::Sleep(wake->at <= now ? 0.0 : std::ceil(Milliseconds(wake->at - now)));
}

void BrowserPlatform::DiscardPendingKeys() {
    input.clear();
}

void BrowserPlatform::EnterTextMode() {
    textMode_ = true;
}

void BrowserPlatform::Present(const ScreenModel& screen) {
    pixels_.Show(screen);
    screenText_.Follow(screen);
}

void BrowserPlatform::Show(BlinkPhase phase) {
    if (!textMode_) {
        return;
    }
    const auto change = pixels_.Paint(phase);
    if (!change) {
        return;
    }
    screenText_.Update();
    if (change->cells) {
        CopyToCanvasBytes(pixels_.Frame(), *change->cells,
                          std::span<std::uint8_t, canvasBytes>{rgba_});
    }
    page::ShowFrame(rgba_, change->cells.value_or(PixelRect{}), pixels_.Frame().borderRgb);
}

void BrowserPlatform::ShowEnd() {
    speaker_.Stop();
    Show(BlinkPhase{});
    page::End();
}

}  // namespace noughts
