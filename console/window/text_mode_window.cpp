// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/text_mode_window.hpp"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "console/textmode/frame_fit.hpp"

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
    // Smaller than the picture, the window would cut its edges off.
    SDL_SetWindowMinimumSize(window_, PixelFrame::width, PixelFrame::height);
    // No vertical sync: a frame goes out as soon as it is drawn, and the game's thread never
    // waits for the display's refresh.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        Fail("cannot draw in the window");
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 PixelFrame::width, PixelFrame::height);
    if (texture_ == nullptr) {
        Fail("cannot make the window's picture");
    }
    // Each picture pixel becomes a block of whole screen pixels, never a blend of neighbours.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
}

TextModeWindow::~TextModeWindow() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void TextModeWindow::Show() {
    SDL_ShowWindow(window_);
}

void TextModeWindow::Draw(const PixelFrame& frame) {
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(),
                      PixelFrame::width * static_cast<int>(sizeof(std::uint32_t)));
    borderRgb_ = frame.borderRgb;
    drawn_ = true;
    Redraw();
}

void TextModeWindow::Redraw() {
    if (!drawn_) {
        return;
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const FrameFit fit = FitFrame(outputWidth, outputHeight);
    // The whole output in the border colour first, the picture over it.
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(borderRgb_ >> 16),
                           static_cast<Uint8>(borderRgb_ >> 8), static_cast<Uint8>(borderRgb_),
                           SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{fit.left, fit.top, fit.width, fit.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void TextModeWindow::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::uint32_t TextModeWindow::Id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace noughts
