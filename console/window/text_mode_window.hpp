// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/textmode/pixel_frame.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace noughts {

// The window that shows the 720 x 400 picture of the text screen: scaled by the largest whole
// number that fits its drawable (in device pixels, on high-density displays too), centred,
// every picture pixel a sharp square of screen pixels, the rest of the window in the border
// colour. Needs SDL's video subsystem for its whole life. Draws only when told: there is no
// render loop.
class TextModeWindow {
public:
    // Creates the window hidden, twice the picture's size where the display has room for that,
    // else at its size. Throws std::runtime_error when SDL cannot make a window.
    TextModeWindow();
    ~TextModeWindow();
    TextModeWindow(const TextModeWindow&) = delete;
    TextModeWindow& operator=(const TextModeWindow&) = delete;

    // Maps the window on the screen.
    void Show();
    // Takes `frame` as the picture and shows it.
    void Draw(const PixelFrame& frame);
    // Shows the last picture again, fitted to the window's present size: after a resize, or
    // when the window system has lost the window's contents.
    void Redraw();
    // Between full screen on the desktop's resolution and the window as it was.
    void ToggleFullScreen();

    std::uint32_t Id() const;

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t borderRgb_ = 0;
    bool drawn_ = false;
};

}  // namespace noughts
