// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/x_client.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>

#include "tests/support/x_window.hpp"

namespace noughts::window_test {

using namespace std::chrono_literals;

XClient::XClient(const std::string& display) {
    // The stand-in window manager talks to the server from a thread of its own; Xlib wants to
    // know before its first call.
    XInitThreads();
    display_ = test::OpenDisplay(display);
    int errorBase = 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &errorBase) == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    stateAtom_ = XInternAtom(display_, "_NET_WM_STATE", False);
    fullScreenAtom_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    // The windows that come and go, and the messages that clients send to the window manager.
    Select(DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

void XClient::Select(Window window, long mask) {
    long all = mask;
    for (auto& [selected, selectedMask] : masks_) {
        if (selected == window) {
            selectedMask |= mask;
            all = selectedMask;
        }
    }
    if (all == mask) {
        masks_.emplace_back(window, mask);
    }
    XSelectInput(display_, window, all);
}

bool XClient::NextEvent(std::chrono::steady_clock::time_point end) {
    while (XPending(display_) == 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable{ConnectionNumber(display_), POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            return false;
        }
    }
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == damageEventBase_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (damage.drawable == watched_) {
            changed_ = true;
            wholeDraws_ += damage.area.x == 0 && damage.area.y == 0 &&
                                   damage.area.width == damage.geometry.width &&
                                   damage.area.height == damage.geometry.height
                               ? 1
                               : 0;
        }
    } else if (event.type == ClientMessage && event.xclient.message_type == stateAtom_ &&
               (static_cast<unsigned long>(event.xclient.data.l[1]) == fullScreenAtom_ ||
                static_cast<unsigned long>(event.xclient.data.l[2]) == fullScreenAtom_)) {
        ++fullScreenRequests_;
    } else if (event.type == KeyPress) {
        ++keyPresses_;
    }
    return true;
}

bool XClient::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (!NextEvent(end)) {
            return done();
        }
    }
    return true;
}

void XClient::CountKeyPresses(Window window) {
    Select(window, KeyPressMask);
    XSync(display_, False);
}

XClient::~XClient() {
    // A window that went took its damage object with it; the server's error about that is
    // passed over.
    if (damage_ != 0) {
        XDamageDestroy(display_, damage_);
    }
    XCloseDisplay(display_);
}

std::optional<XClient::Window> XClient::WaitForWindowOf(pid_t pid,
                                                        std::chrono::milliseconds limit) {
    // Looked for again whenever a top-level window comes, goes, is mapped or changes.
    std::optional<Window> found;
    WaitUntil([&] { return (found = test::FindWindowOf(display_, pid)).has_value(); }, limit);
    return found;
}

std::vector<XClient::Window> XClient::TopLevelWindows() {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    // With no children the pointer stays null and the count 0, so the assigned range is empty.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

void XClient::MovePointer(int x, int y) {
    // With None as the source window the move is unconditional, and the root as destination makes
    // x and y absolute.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

bool XClient::Mapped(Window window) {
    return test::Mapped(display_, window);
}

std::optional<Geometry> XClient::GeometryOf(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    // X gives x and y relative to the parent window, which is the root only while no window
    // manager has put the window in a frame.
    return Geometry{attributes.x, attributes.y, attributes.width, attributes.height};
}

bool XClient::WaitForGeometry(Window window, const Geometry& geometry,
                              std::chrono::milliseconds limit) {
    // Looked at again after each change of the window's structure.
    Select(window, StructureNotifyMask);
    XSync(display_, False);
    return WaitUntil([&] { return GeometryOf(window) == geometry; }, limit);
}

void XClient::WatchContents(Window window) {
    if (damage_ != 0) {
        XDamageDestroy(display_, damage_);
    }
    // Every rectangle drawn is reported, so that a whole draw is told from a part's.
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    watched_ = window;
    changed_ = false;
    XSync(display_, False);
}

bool XClient::WaitForChange(std::chrono::milliseconds limit) {
    const bool changed = WaitUntil([this] { return changed_; }, limit);
    changed_ = false;
    return changed;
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
    // The pixels must be taken out before XDestroyImage frees the image's data.
    Capture capture{geometry->width, geometry->height, test::RgbPixels(*image)};
    XDestroyImage(image);
    return capture;
}

void XClient::MoveResize(Window window, const Geometry& geometry) {
    XMoveResizeWindow(display_, window, geometry.x, geometry.y,
                      static_cast<unsigned>(geometry.width),
                      static_cast<unsigned>(geometry.height));
    XSync(display_, False);
}

std::vector<unsigned long> XClient::Cardinals(Window window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length is counted in 32-bit units, so 1 << 20 is ample for a 64 x 64 icon's 2 + 4096
    // values.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 1 << 20,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        // Xlib hands 32-bit items over as longs, sign-extended.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            // Where long has 64 bits, 0xFFAA5500 arrives as 0xFFFFFFFFFFAA5500; the mask restores
            // it.
            values.push_back(items[i] & 0xFFFFFFFFUL);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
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
    // An empty event mask sends the event to the client that created the window, whatever events
    // it selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace noughts::window_test
