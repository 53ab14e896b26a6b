// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/x11_window_size.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace noughts {

// Asks the X server for the window's size over SDL's own connection, waiting for the reply.
std::optional<WindowSize> X11WindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL refuses to fill in info unless it holds the version compiled against.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return std::nullopt;
    }
    return WindowSize{attributes.width, attributes.height};
}

}  // namespace noughts
