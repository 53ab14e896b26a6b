// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/browser_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string_view>

#include "console/browser/key_event_map.hpp"
#include "console/browser/page.hpp"
#include "console/browser/page_layout.hpp"
#include "console/browser/screen_reader.hpp"
#include "console/key_queue.hpp"
#include "console/textmode/palette.hpp"
#include "console/textmode/shown_blink.hpp"

namespace noughts {

namespace {

// The keys the page handed over since the console last collected them. The page calls in
// only while the game sleeps, never in the middle of a console operation.
std::vector<KeyEventMeaning> typedKeys;

// Where the page writes a keydown event's `key` and `code` (UTF-8, each ending in a NUL)
// before it calls noughts_key_down.
constexpr std::size_t keyNameBytes = 64;
char keyNames[2 * keyNameBytes];

std::string_view KeyName(const char* at) {
    return std::string_view(at, strnlen(at, keyNameBytes));
}

Font8x16 LoadFont() {
    auto font = Font8x16::FromPsf1(page::ConsoleFont());
    if (const auto* error = std::get_if<std::string>(&font)) {
        page::Fail("The console font default8x16.psf.gz cannot be used: " + *error);
    }
    return std::get<Font8x16>(font);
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
    typedKeys.push_back(meaning);
    return 1;
}

// The room for the game in CSS pixels (the visual viewport less the safe-area insets), the
// device pixel ratio and whether the key pad is shown; at start and after every change.
EMSCRIPTEN_KEEPALIVE void noughts_resize(double left, double top, double width, double height,
                                         double devicePixelRatio, int padShown) {
    PlacePage(CssRect{left, top, width, height}, devicePixelRatio, padShown != 0);
}

}  // extern "C"

BrowserPlatform::BrowserPlatform() : epochMs_(page::NowMs()), font_(LoadFont()) {}

PitDuration BrowserPlatform::Now() {
    const double ns = std::floor((page::NowMs() - epochMs_) * 1e6);
    return FromNanoseconds(std::chrono::nanoseconds{static_cast<std::int64_t>(ns)});
}

TimeOfDay BrowserPlatform::LocalTime() {
    const int hundredths = page::LocalTimeHundredths();
    return TimeOfDay{hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60,
                     hundredths % 100};
}

void BrowserPlatform::CollectKeys(KeyQueue& keys) {
    for (const KeyEventMeaning& typed : typedKeys) {
        // A character the PC could not type beeps, as the PC's keyboard handler did.
        if (typed.kind == KeyEventMeaning::Kind::reject) {
            Alert();
        } else {
            TypeKey(keys, typed.key, *this);
        }
    }
    typedKeys.clear();
}

void BrowserPlatform::Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) {
    assert(deadline || untilKey);
    for (;;) {
        CollectKeys(keys);
        if (untilKey && !keys.Empty()) {
            return;
        }
        const PitDuration now = Now();
        if (deadline && now >= *deadline) {
            return;
        }
        speaker_.FinishIfDue(now);
        Show(ShownPhase(now));
        std::optional<PitDuration> wake = deadline;
        for (const auto also : {NextBlinkChange(now), speaker_.FinishDue()}) {
            if (also) {
                wake = wake ? std::min(*wake, *also) : *also;
            }
        }
        // Counted from after the drawing, which takes its time; what fell due meanwhile is seen
        // to at once. setTimeout counts whole milliseconds: rounded up, the wait never ends early.
        const PitDuration drawn = Now();
        if (wake && *wake <= drawn) {
            continue;
        }
        page::Sleep(wake ? std::ceil(Milliseconds(*wake - drawn)) : -1.0);
    }
}

void BrowserPlatform::DiscardPendingKeys() {
    typedKeys.clear();
}

void BrowserPlatform::EnterTextMode() {
    textMode_ = true;
}

void BrowserPlatform::Present(const ScreenModel& screen) {
    screen_ = &screen;
}

BlinkPhase BrowserPlatform::ShownPhase(PitDuration now) const {
    if (screen_ == nullptr) {
        return BlinkPhase{};
    }
    return noughts::ShownPhase(*screen_, blink_clock::PhaseAt(ToNanosecondsCeil(now)));
}

std::optional<PitDuration> BrowserPlatform::NextBlinkChange(PitDuration now) const {
    if (screen_ == nullptr || !textMode_) {
        return std::nullopt;
    }
    const auto change = NextShownChange(*screen_, ToNanosecondsCeil(now));
    // One count later, so that the conversion's rounding down cannot wake it before the change.
    return change ? std::optional{FromNanoseconds(*change) + PitDuration{1}} : std::nullopt;
}

void BrowserPlatform::Show(BlinkPhase phase) {
    if (screen_ == nullptr || !textMode_) {
        return;
    }
    const std::uint32_t borderRgb = PaletteRgb(screen_->BorderColour());
    if (shownRevision_ == screen_->Revision() && shownPhase_ == phase &&
        shownBorderRgb_ == borderRgb) {
        return;
    }
    if (shownRevision_ != screen_->Revision()) {
        ShowScreenText(*screen_);
    }
    shownRevision_ = screen_->Revision();
    shownPhase_ = phase;
    const std::optional<PixelRect> painted = painter_.Paint(*screen_, font_, phase);
    if (!painted && shownBorderRgb_ == borderRgb) {
        return;
    }
    shownBorderRgb_ = borderRgb;
    if (painted) {
        CopyToCanvasBytes(painter_.Frame(), *painted, std::span<std::uint8_t, canvasBytes>{rgba_});
    }
    page::ShowFrame(rgba_, painted.value_or(PixelRect{}), borderRgb);
}

void BrowserPlatform::QueueTone(const Tone& tone) {
    speaker_.QueueTone(tone);
}

void BrowserPlatform::StopTones() {
    speaker_.Stop();
}

void BrowserPlatform::Alert() {
    speaker_.Alert(Now());
}

void BrowserPlatform::Exit(int /*status*/) {
    speaker_.Stop();
    // The last screen stays, with what blinks shown.
    Show(BlinkPhase{});
    page::End();
}

}  // namespace noughts
