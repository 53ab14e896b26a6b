// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/textmode/frame_fit.hpp"
#include "console/textmode/frame_painter.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/window/window_pixels.hpp"

struct SDL_Window;
struct SDL_Surface;

namespace noughts {

// The window that shows the 720 x 400 picture of the text screen: scaled by the largest whole
// number that fits its drawable, centred, every picture pixel a sharp block of screen pixels,
// the rest of the window in the border colour. It draws into the window's pixels (on X11 an
// image in memory shared with the server; on Wayland a texture of the display's own pixels)
// and hands the window system only the part that changed, so that on X11 a blinking cursor
// costs the pixels of one cell. Draws only when told: there is no render loop. Needs SDL's
// video subsystem for its whole life.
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
    // Shows `frame`, of which only `changed` (in picture pixels) differs from the frame shown
    // before; nullopt when no cell changed. `frame` must stay alive until the next Draw, for
    // Resized and Exposed.
    void Draw(const PixelFrame& frame, std::optional<PixelRect> changed);
    // After a change of the window's size: the picture is fitted anew and drawn whole.
    void Resized();
    // After the window system has lost the window's contents.
    void Exposed();
    // The full-screen key went down at `timestampMs`, in the display's milliseconds (the X
    // server's time of the press, else SDL's of the event); `repeated`: SDL takes it for the
    // key's auto-repeat.
    void FullScreenKeyPressed(std::uint32_t timestampMs, bool repeated);
    // The text cell (row, column, from 1) under the window point (x, y) in SDL's mouse
    // coordinates, through the picture's scaling; nullopt on the border.
    std::optional<std::pair<int, int>> CellAt(int x, int y) const;

private:
    // Gives the window the game's icon.
    void SetIcon();
    // Between full screen on the desktop's resolution and the window as it was.
    void ToggleFullScreen();
    // Lays the picture out for the window's pixels.
    void Fit();
    // The border and the whole picture, then the whole window to the screen.
    void DrawAll();
    // The picture's `part` scaled into the window's pixels; returns the window pixels it
    // covers, clipped to the window.
    std::optional<PixelRect> DrawPart(const PixelRect& part);

    SDL_Window* window_ = nullptr;
    std::optional<WindowPixels> pixels_{};
    SDL_Surface* surface_ = nullptr;  // the pixels', valid until the window's size changes
    FrameFit fit_{};
    const PixelFrame* frame_ = nullptr;
    std::uint32_t shownBorderRgb_ = 0;
    std::uint32_t firstFullScreenKeyMs_ = 0;  // the last press that SDL took for no repeat
    std::vector<std::uint32_t> scaledRow_{};
};

}  // namespace noughts
