// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/x_client.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>

namespace noughts::window_test {

namespace {

using namespace std::chrono_literals;

// A request about a window that has just gone is no failure of the test: the server's error
// is noted and the call's result says so.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

std::optional<long> CardinalProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<long> value;
    if (data != nullptr && format == 32 && count == 1) {
        value = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

// The number of the lowest bit set in `mask`, so that a channel can be shifted into place.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XClient::XClient(const std::string& display) {
    // The stand-in window manager talks to the server from a thread of its own; Xlib wants to
    // know before its first call.
    XInitThreads();
    XSetErrorHandler(IgnoreError);
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to the X server " + display);
    }
}

XClient::~XClient() {
    XCloseDisplay(display_);
}

std::optional<XClient::Window> XClient::WaitForWindowOf(pid_t pid,
                                                        std::chrono::milliseconds limit) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        std::optional<Window> found;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) !=
            0) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                if (CardinalProperty(display_, children[i], pidAtom) == pid &&
                    Mapped(children[i])) {
                    found = children[i];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        if (found) {
            return found;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

bool XClient::Mapped(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::optional<Geometry> XClient::GeometryOf(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    return Geometry{attributes.x, attributes.y, attributes.width, attributes.height};
}

bool XClient::WaitForGeometry(Window window, const Geometry& geometry,
                              std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (GeometryOf(window) != geometry) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::optional<Capture> XClient::Grab(Window window) {
    const std::optional<Geometry> geometry = GeometryOf(window);
    if (!geometry) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(geometry->width),
                              static_cast<unsigned>(geometry->height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    Capture capture{geometry->width, geometry->height, {}};
    capture.pixels.resize(static_cast<std::size_t>(capture.width) *
                          static_cast<std::size_t>(capture.height));
    const int redShift = Shift(image->red_mask);
    const int greenShift = Shift(image->green_mask);
    const int blueShift = Shift(image->blue_mask);
    // The server's own 32-bit pixels are read directly; XGetPixel handles every other layout.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < capture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
        for (int x = 0; x < capture.width; ++x) {
            const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
            const auto channel = [pixel](unsigned long mask, int shift) {
                return static_cast<std::uint32_t>((pixel & mask) >> shift) & 0xFFu;
            };
            capture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(capture.width) +
                           static_cast<std::size_t>(x)] =
                channel(image->red_mask, redShift) << 16 |
                channel(image->green_mask, greenShift) << 8 | channel(image->blue_mask, blueShift);
        }
    }
    XDestroyImage(image);
    return capture;
}

void XClient::MoveResize(Window window, const Geometry& geometry) {
    XMoveResizeWindow(display_, window, geometry.x, geometry.y,
                      static_cast<unsigned>(geometry.width),
                      static_cast<unsigned>(geometry.height));
    XSync(display_, False);
}

void XClient::Focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

void XClient::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace noughts::window_test
