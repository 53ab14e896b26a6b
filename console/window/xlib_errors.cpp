// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/xlib_errors.hpp"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace noughts {

namespace {

// SDL loads Xlib at run time, and the program does not link it: its functions are looked up.
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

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

XlibErrors::XlibErrors() : xlib_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
    if (xlib_ == nullptr) {
        return;
    }
    auto* setError = reinterpret_cast<SetErrorHandler>(dlsym(xlib_, "XSetErrorHandler"));
    auto* setIoError = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib_, "XSetIOErrorHandler"));
    if (setError == nullptr || setIoError == nullptr) {
        return;
    }
    const XErrorHandler previous = setError(OnError);
    if (previous != OnError) {
        xlibErrorHandler = previous;
    }
    setIoError(OnLostConnection);
}

XlibErrors::~XlibErrors() {
    if (xlib_ != nullptr) {
        dlclose(xlib_);
    }
}

}  // namespace noughts
