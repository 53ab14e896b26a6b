// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/x_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>
#include <thread>

namespace noughts::bench {

namespace {

using namespace std::chrono_literals;

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

std::optional<long> PidOf(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XProbe::XProbe(const std::string& display) {
    XSetErrorHandler(IgnoreError);
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to " + display);
    }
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
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) !=
            0) {
            for (unsigned int i = 0; i < count && window_ == 0; ++i) {
                XWindowAttributes attributes{};
                if (PidOf(display_, children[i]) == pid &&
                    XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    window_ = children[i];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        if (window_ != 0) {
            damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
            XSync(display_, False);
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

std::optional<XProbe::Clock::time_point> XProbe::NextDamage(Clock::time_point deadline) {
    for (;;) {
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
    if (image == nullptr) {
        pixels.width = 0;
        pixels.height = 0;
        return pixels;
    }
    pixels.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int red = Shift(image->red_mask);
    const int green = Shift(image->green_mask);
    const int blue = Shift(image->blue_mask);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(column)] =
                static_cast<std::uint32_t>(((pixel & image->red_mask) >> red) << 16 |
                                           ((pixel & image->green_mask) >> green) << 8 |
                                           ((pixel & image->blue_mask) >> blue));
        }
    }
    XDestroyImage(image);
    return pixels;
}

XProbe::Clock::time_point XProbe::Press(const char* name) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    const Clock::time_point sent = Clock::now();
    XFlush(display_);
    return sent;
}

}  // namespace noughts::bench
