// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/xlib_errors.hpp"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdlib>

namespace noughts {

namespace {

XErrorHandler xlibErrorHandler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return xlibErrorHandler(display, error);
}

int OnLostConnection(Display*) {
    // Xlib allows no return from here, nor any call on the display, and the game's thread is
    // in the middle of a call to SDL. Where a crash leaves no other way, the process ends
    // without releasing what it holds; the kernel closes the sound server's connection.
    constexpr char message[] = "noughts: the connection to the display was lost\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(1);
}

}  // namespace

XlibErrors::XlibErrors() {
    const XErrorHandler previous = XSetErrorHandler(OnError);
    if (previous != OnError) {
        xlibErrorHandler = previous;
    }
    XSetIOErrorHandler(OnLostConnection);
}

}  // namespace noughts
