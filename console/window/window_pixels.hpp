// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Rect;

namespace noughts {

// The pixels that a window shows, one for each pixel of the display. On X11 they are SDL's
// window surface. Elsewhere (Wayland) SDL 2's window surface counts the points of a scaled
// display, not its pixels: at a scale of 2 it has a quarter of the pixels that the window
// covers, and SDL doubles each of them, so that the picture could only be scaled by even
// numbers. There the pixels are a surface of this object's own, of the size of the window in
// the display's pixels, presented through a texture of that size.
class WindowPixels {
public:
    // `window` must outlive this object.
    explicit WindowPixels(SDL_Window* window);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    // The pixels for the window's present size, made anew when it has changed; nullptr when
    // SDL cannot give them.
    SDL_Surface* Acquire();
    // Shows all the pixels, or the rectangle of them, in the window. PresentAll returns false
    // when the pixels no longer fit the window's size.
    bool PresentAll();
    void PresentRect(const SDL_Rect& rect);

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;  // only where the window surface counts points
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
};

}  // namespace noughts
