// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/x_probe.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>

#include "tests/support/x_window.hpp"

namespace noughts::bench {

using namespace std::chrono_literals;

// Measures how long a window takes to answer a key, over one X connection opened here and closed
// by the destructor. WatchWindowOf has to succeed before NextDamage and Grab have a window to work
// on. Press and NextDamage read the same steady clock, so subtracting their results gives a
// latency.
XProbe::XProbe(const std::string& display) {
    display_ = test::OpenDisplay(display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display_, &event, &error, &major, &minor) == 0 ||
        XDamageQueryExtension(display_, &damageEvent_, &error) == 0) {
        throw std::runtime_error("the X server lacks XTEST or DAMAGE");
    }
}

XProbe::~XProbe() {
    XCloseDisplay(display_);
}

bool XProbe::WatchWindowOf(pid_t pid, Clock::duration limit) {
    const auto window = test::WaitForWindowOf(
        display_, pid, std::chrono::duration_cast<std::chrono::milliseconds>(limit), 1ms);
    if (!window) {
        return false;
    }
    window_ = *window;
    // At this level the server reports only the step from no damage to some, then stays silent
    // until NextDamage subtracts it.
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    // Waits until the server has handled the request, so changes after the return are caught;
    // False keeps queued events.
    XSync(display_, False);
    return true;
}

std::optional<XProbe::Clock::time_point> XProbe::NextDamage(Clock::time_point deadline) {
    for (;;) {
        // Events already in Xlib's queue would not wake poll, so the queue is emptied first.
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == damageEvent_ + XDamageNotify) {
                const Clock::time_point now = Clock::now();
                // Takes the damage, so that the next change is reported again.
                XDamageSubtract(display_, damage_, None, None);
                XFlush(display_);
                return now;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions: 2.7 ms left polls for 3 ms, while 0.7 ms left counts as zero
        // and ends the wait.
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

WindowPixels XProbe::Grab() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    return Grab(0, 0, attributes.width, attributes.height);
}

WindowPixels XProbe::Grab(int x, int y, int width, int height) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    WindowPixels pixels{attributes.width, attributes.height, x, y, width, height, {}};
    XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // Without an image the result has zero width and height and no pixels.
    if (image == nullptr) {
        pixels.width = 0;
        pixels.height = 0;
        return pixels;
    }
    pixels.pixels = test::RgbPixels(*image);
    XDestroyImage(image);
    return pixels;
}

XProbe::Clock::time_point XProbe::Press(const char* name) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    // Both events still sit in Xlib's buffer, so the time taken includes the flush.
    const Clock::time_point sent = Clock::now();
    XFlush(display_);
    return sent;
}

}  // namespace noughts::bench
