// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/lost_display.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

namespace noughts {

namespace {

// Xlib's types, as far as the handler needs them: SDL loads the library at run time, and the
// program does not link it.
using XDisplay = void;
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

int EndOnLostDisplay(XDisplay*) {
    // Xlib allows no return from here, nor any call on the display; the game's thread is in
    // the middle of a call to SDL. Where a crash leaves no other way, the process ends without
    // releasing what it holds; the kernel closes the sound server's connection.
    constexpr char message[] = "noughts: the connection to the display was lost\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(1);
}

}  // namespace

void ReportLostDisplayInOneLine() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    if (auto* set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
        set(EndOnLostDisplay);
    }
    // The library stays loaded: SDL holds it.
    dlclose(xlib);
}

}  // namespace noughts
