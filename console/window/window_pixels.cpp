// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/window_pixels.hpp"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace noughts {

// Gives out a surface to draw in and copies it to the window by one of two paths. The driver picks
// the path once, here; afterwards a null renderer_ means SDL's window surface, also when SDL could
// not create a renderer. Acquire must come before presenting, and again once PresentAll returns
// false, as it alone makes canvas_ and texture_.
WindowPixels::WindowPixels(SDL_Window* window) : window_(window) {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
}

WindowPixels::~WindowPixels() {
    // The texture belongs to the renderer, which would free it too, so it goes first.
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    SDL_FreeSurface(canvas_);
}

SDL_Surface* WindowPixels::Acquire() {
    if (renderer_ == nullptr) {
        return SDL_GetWindowSurface(window_);
    }
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return nullptr;
    }
    // At an unchanged size the caller keeps the same surface, with what is drawn in it.
    if (canvas_ != nullptr && canvas_->w == width && canvas_->h == height) {
        return canvas_;
    }
    SDL_FreeSurface(canvas_);
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (canvas_ == nullptr || texture_ == nullptr) {
        return nullptr;
    }
    return canvas_;
}

bool WindowPixels::PresentAll() {
    if (renderer_ == nullptr) {
        return SDL_UpdateWindowSurface(window_) == 0;
    }
    if (canvas_ == nullptr || texture_ == nullptr) {
        return false;
    }
    // The window may have been resized since Acquire.
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width != canvas_->w ||
        height != canvas_->h) {
        return false;
    }
    PresentRect(SDL_Rect{0, 0, canvas_->w, canvas_->h});
    return true;
}

void WindowPixels::PresentRect(const SDL_Rect& rect) {
    if (renderer_ == nullptr) {
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        return;
    }
    if (canvas_ == nullptr || texture_ == nullptr) {
        return;
    }
    // The rectangle's first byte: with a pitch of 2880, x 10 and y 2 give 2 * 2880 + 10 * 4 =
    // 5800.
    const auto* pixels = static_cast<const std::uint8_t*>(canvas_->pixels) +
                         static_cast<std::ptrdiff_t>(rect.y) * canvas_->pitch +
                         static_cast<std::ptrdiff_t>(rect.x) * 4;
    // Only the rectangle is uploaded; the texture keeps the rest from earlier calls.
    SDL_UpdateTexture(texture_, &rect, pixels, canvas_->pitch);
    // The texture has the renderer's own size: copied whole, pixel for pixel.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace noughts
