// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/text_mode_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/window/rgba_png.hpp"
#include "console/window/window_icon.hpp"
#include "console/window/window_pixels.hpp"
#include "console/window/x11_window_size.hpp"

namespace noughts {

namespace {

constexpr int firstScale = 2;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string{what} + ": " + SDL_GetError());
}

}  // namespace

TextModeWindow::TextModeWindow() {
    SDL_Rect usable{};
    const bool roomy = SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                       usable.w >= firstScale * PixelFrame::width &&
                       usable.h >= firstScale * PixelFrame::height;
    const int scale = roomy ? firstScale : 1;
    window_ = SDL_CreateWindow("noughts", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               scale * PixelFrame::width, scale * PixelFrame::height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        Fail("cannot open a window");
    }
    SetIcon();
    // Smaller than the picture, the window would cut its edges off.
    SDL_SetWindowMinimumSize(window_, PixelFrame::width, PixelFrame::height);
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        // X11 takes the window's pixels from shared memory, a rectangle at a time. SDL would
        // otherwise route them through an OpenGL texture, which presents the whole window for
        // every change and, without a graphics card, rasterises it on every processor.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    pixels_.emplace(window_);
    surface_ = pixels_->Acquire();
    if (surface_ == nullptr) {
        Fail("cannot draw in the window");
    }
    Fit();
}

TextModeWindow::~TextModeWindow() {
    pixels_.reset();
    SDL_DestroyWindow(window_);
}

void TextModeWindow::SetIcon() {
    // For the window managers and panels that do not find the installed icon by the
    // desktop entry.
    std::optional<RgbaImage> icon = DecodeRgbaPng(WindowIconPng());
    assert(icon);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
}

void TextModeWindow::Show() {
    SDL_ShowWindow(window_);
}

void TextModeWindow::Draw(const PixelFrame& frame, std::optional<PixelRect> changed) {
    const bool first = frame_ == nullptr;
    frame_ = &frame;
    if (first || frame.borderRgb != shownBorderRgb_) {
        DrawAll();
        return;
    }
    if (!changed) {
        return;
    }
    if (const auto covered = DrawPart(*changed)) {
        const SDL_Rect rect{covered->x, covered->y, covered->width, covered->height};
        pixels_->PresentRect(rect);
    }
}

void TextModeWindow::Resized() {
    // The window's pixels are made anew for the new size.
    surface_ = pixels_->Acquire();
    if (surface_ == nullptr) {
        return;
    }
    Fit();
    if (frame_ != nullptr) {
        DrawAll();
    }
}

void TextModeWindow::Fit() {
    // SDL's pixels are for the size SDL asked for; the window system shows as many of them,
    // from the top left, as the window really has.
    int width = surface_->w;
    int height = surface_->h;
    if (const std::optional<WindowSize> real = X11WindowSize(window_)) {
        width = std::min(width, real->width);
        height = std::min(height, real->height);
    }
    fit_ = FitFrame(width, height);
}

std::optional<std::pair<int, int>> TextModeWindow::CellAt(int x, int y) const {
    if (surface_ == nullptr) {
        return std::nullopt;
    }
    // The mouse counts in the window's points, the picture is laid out in its pixels.
    int pointsWide = 0;
    int pointsHigh = 0;
    SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
    if (pointsWide <= 0 || pointsHigh <= 0) {
        return std::nullopt;
    }
    const long pixelX = static_cast<long>(x) * surface_->w / pointsWide - fit_.left;
    const long pixelY = static_cast<long>(y) * surface_->h / pointsHigh - fit_.top;
    if (pixelX < 0 || pixelY < 0 || pixelX >= fit_.width || pixelY >= fit_.height) {
        return std::nullopt;
    }
    return PixelFrame::CellAt(pixelX / fit_.scale, pixelY / fit_.scale);
}

void TextModeWindow::Exposed() {
    // The pixels are still SDL's; only the window system's copy is gone. When the window's
    // size has changed meanwhile, SDL refuses the old pixels.
    if (frame_ != nullptr && (surface_ == nullptr || !pixels_->PresentAll())) {
        Resized();
    }
}

void TextModeWindow::DrawAll() {
    if (surface_ == nullptr) {
        return;
    }
    const std::uint32_t rgb = frame_->borderRgb;
    SDL_FillRect(surface_, nullptr,
                 SDL_MapRGB(surface_->format, static_cast<Uint8>(rgb >> 16),
                            static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)));
    shownBorderRgb_ = rgb;
    DrawPart(PixelRect{0, 0, PixelFrame::width, PixelFrame::height});
    pixels_->PresentAll();
}

std::optional<PixelRect> TextModeWindow::DrawPart(const PixelRect& part) {
    if (surface_ == nullptr) {
        return std::nullopt;
    }
    // The part in window pixels, clipped to the window, which may be smaller than the
    // picture in full screen on a small display.
    const int scale = fit_.scale;
    const int left = std::max(0, fit_.left + part.x * scale);
    const int top = std::max(0, fit_.top + part.y * scale);
    const int right = std::min(surface_->w, fit_.left + (part.x + part.width) * scale);
    const int bottom = std::min(surface_->h, fit_.top + (part.y + part.height) * scale);
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    scaledRow_.resize(static_cast<std::size_t>(right - left));
    if (SDL_MUSTLOCK(surface_)) {
        SDL_LockSurface(surface_);
    }
    auto* pixels = static_cast<std::uint8_t*>(surface_->pixels);
    int builtFor = -1;  // the picture row that scaledRow_ holds
    for (int y = top; y < bottom; ++y) {
        const int pictureY = (y - fit_.top) / scale;
        if (pictureY != builtFor) {
            for (int x = left; x < right; ++x) {
                scaledRow_[static_cast<std::size_t>(x - left)] =
                    frame_->At((x - fit_.left) / scale, pictureY);
            }
            builtFor = pictureY;
        }
        // Into the window's own pixel format, which SDL_ConvertPixels copies as it is when it
        // is the picture's.
        SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, scaledRow_.data(),
                          static_cast<int>((right - left) * sizeof(std::uint32_t)),
                          surface_->format->format,
                          pixels + static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                              static_cast<std::ptrdiff_t>(left) * surface_->format->BytesPerPixel,
                          surface_->pitch);
    }
    if (SDL_MUSTLOCK(surface_)) {
        SDL_UnlockSurface(surface_);
    }
    return PixelRect{left, top, right - left, bottom - top};
}

void TextModeWindow::FullScreenKeyPressed(std::uint32_t timestampMs, bool repeated) {
    // A held key toggles once. SDL takes a press that follows the last release within the
    // same millisecond of the X server for its auto-repeat, so two presses at once would
    // toggle once; no auto-repeat begins that soon after the press.
    constexpr std::uint32_t soonerThanAnyRepeatMs = 50;
    if (!repeated) {
        firstFullScreenKeyMs_ = timestampMs;
    } else if (timestampMs - firstFullScreenKeyMs_ >= soonerThanAnyRepeatMs) {
        return;
    }
    ToggleFullScreen();
}

void TextModeWindow::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace noughts
