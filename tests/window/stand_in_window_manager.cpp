// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/stand_in_window_manager.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "tests/support/x_window.hpp"
#include "tests/window/x_client.hpp"

namespace noughts::window_test {

namespace {

// Plays a small window manager on a thread of its own, enough for a program to map, configure and
// switch its window to full screen. The constructor claims the root window and announces the
// manager, then hands the X connection to the thread, which answers events until a byte arrives on
// the stop pipe. Windows in full screen are remembered with their former geometry. The count of
// full-screen requests is shared with waiting tests under a mutex.
constexpr long stateRemove = 0;
constexpr long stateAdd = 1;
constexpr long stateToggle = 2;

// Atoms belong to the server, so the set made in the constructor and the one made in the thread
// hold the same values.
struct Atoms {
    explicit Atoms(Display* display)
        : supported(XInternAtom(display, "_NET_SUPPORTED", False)),
          check(XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)),
          name(XInternAtom(display, "_NET_WM_NAME", False)),
          utf8(XInternAtom(display, "UTF8_STRING", False)),
          state(XInternAtom(display, "_NET_WM_STATE", False)),
          fullScreen(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)),
          requestExtents(XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False)),
          extents(XInternAtom(display, "_NET_FRAME_EXTENTS", False)) {}

    Atom supported;
    Atom check;
    Atom name;
    Atom utf8;
    Atom state;
    Atom fullScreen;
    Atom requestExtents;
    Atom extents;
};

// The id of the check window goes on the root and on the window itself: a client follows the
// root's property to the window and finds the same id there, which shows that the property is not
// left over from a manager that has gone.
void Announce(Display* display, const Atoms& atoms) {
    const Window root = DefaultRootWindow(display);
    // The window whose presence says that a window manager runs, as EWMH describes it.
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    for (const Window window : {root, check}) {
        XChangeProperty(display, window, atoms.check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    }
    constexpr char name[] = "stand-in";
    // The length leaves out the terminating null, so 8 bytes are stored.
    XChangeProperty(display, check, atoms.name, atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    const Atom supported[] = {atoms.supported,  atoms.check,          atoms.state,
                              atoms.fullScreen, atoms.requestExtents, atoms.extents};
    // For format 32 Xlib reads an array of longs, which is the size of an Atom.
    XChangeProperty(display, root, atoms.supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported),
                    static_cast<int>(sizeof supported / sizeof supported[0]));
}

// The windows in full screen, with the place and size each had before.
using Former = std::map<Window, Geometry>;

void SetFullScreen(Display* display, const Atoms& atoms, Window window, bool full, Former& former) {
    // Membership in the map is the full-screen state itself. Returning when nothing changes also
    // protects the saved geometry: a second request to add would otherwise store the screen's size
    // as the size to go back to.
    const bool isFull = former.count(window) != 0;
    if (full == isFull) {
        return;
    }
    if (full) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        former[window] = Geometry{attributes.x, attributes.y, attributes.width, attributes.height};
        const Screen* screen = DefaultScreenOfDisplay(display);
        XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(screen->width),
                          static_cast<unsigned>(screen->height));
        // The state is written after the move and resize are requested, and it replaces the whole
        // list, so full screen is the one state the window then has.
        XChangeProperty(display, window, atoms.state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&atoms.fullScreen), 1);
    } else {
        const Geometry back = former[window];
        former.erase(window);
        XMoveResizeWindow(display, window, back.x, back.y, static_cast<unsigned>(back.width),
                          static_cast<unsigned>(back.height));
        // Zero items leave the property in place with an empty list.
        XChangeProperty(display, window, atoms.state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
}

// Returns whether the event was a request to change the full-screen state.
bool Handle(Display* display, const Atoms& atoms, const XEvent& event, Former& former,
            std::chrono::milliseconds answerDelay) {
    // Because the manager selects substructure redirection on the root, the server passes map and
    // configure requests here instead of carrying them out. A window that is not mapped here does
    // not appear.
    switch (event.type) {
        case MapRequest:
            XMapWindow(display, event.xmaprequest.window);
            // Focus comes after mapping, as the server refuses it to a window that is not
            // viewable.
            XSetInputFocus(display, event.xmaprequest.window, RevertToParent, CurrentTime);
            break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            if (former.count(request.window) != 0) {
                break;  // a window in full screen keeps the screen's size
            }
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            // The client's own mask is passed on, so fields it did not set are ignored: a request
            // for a new size alone leaves the position as it was.
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                             &changes);
            break;
        }
        case ClientMessage: {
            const XClientMessageEvent& message = event.xclient;
            if (message.message_type == atoms.requestExtents) {
                // Windows get no frame here, so all four extents are zero.
                const long none[4] = {0, 0, 0, 0};
                XChangeProperty(display, message.window, atoms.extents, XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(none), 4);
            } else if (message.message_type == atoms.state &&
                       (static_cast<Atom>(message.data.l[1]) == atoms.fullScreen ||
                        static_cast<Atom>(message.data.l[2]) == atoms.fullScreen)) {
                // The message carries the action first and then up to two states to change, which
                // is why both are compared above.
                const long action = message.data.l[0];
                const bool isFull = former.count(message.window) != 0;
                if (action == stateAdd || action == stateRemove || action == stateToggle) {
                    // A toggle turns full screen on only for a window that is not in the map; add
                    // and remove ignore the present state.
                    const bool full = action == stateAdd || (action == stateToggle && !isFull);
                    // Real time passes here on purpose: a manager that is slow to answer.
                    std::this_thread::sleep_for(answerDelay);
                    SetFullScreen(display, atoms, message.window, full, former);
                }
                // Counted even when the window already was in the requested state, so a test can
                // wait for a request that changes nothing.
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace

StandInWindowManager::StandInWindowManager(const std::string& display,
                                           std::chrono::milliseconds answerDelay)
    : display_(display) {
    // The pipe lets the destructor wake the thread out of its poll. Close-on-exec keeps both ends
    // out of programs that the tests start.
    if (pipe2(stopFds_, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The manager has taken over the root window before the constructor returns, so that a
    // program started afterwards finds it.
    Display* connection = test::OpenDisplay(display_);
    XSelectInput(connection, DefaultRootWindow(connection),
                 SubstructureRedirectMask | SubstructureNotifyMask);
    Announce(connection, Atoms{connection});
    // Waits until the server has processed the selection and the properties. From here on the
    // constructor leaves the connection to the thread.
    XSync(connection, False);
    thread_ = std::thread([this, connection, answerDelay] {
        const Atoms atoms{connection};
        Former former;
        int handled = 0;
        for (;;) {
            // Handles all that is pending before the count is published, so one update may add
            // several requests.
            while (XPending(connection) > 0) {
                XEvent event{};
                XNextEvent(connection, &event);
                handled += Handle(connection, atoms, event, former, answerDelay) ? 1 : 0;
            }
            // Told once the server has carried the answers out.
            XSync(connection, False);
            {
                const std::lock_guard lock(mutex_);
                fullScreenRequests_ = handled;
            }
            answered_.notify_all();
            // The sync may have read events into the queue, where poll does not see them.
            if (QLength(connection) > 0) {
                continue;
            }
            pollfd fds[2] = {{ConnectionNumber(connection), POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
            // Sleeps without a time limit until the server sends something or the destructor
            // writes its byte.
            poll(fds, 2, -1);
            if ((fds[1].revents & POLLIN) != 0) {
                break;
            }
        }
        // Closing the connection also destroys the check window and gives up the redirection.
        XCloseDisplay(connection);
    });
}

// The total counts from the manager's start, not from this call: after two requests, a caller
// waiting for the next one passes 3. Returns false if the limit passes first, and at once with
// true if the total is already reached.
bool StandInWindowManager::WaitForFullScreenRequests(int total, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, limit, [&] { return fullScreenRequests_ >= total; });
}

StandInWindowManager::~StandInWindowManager() {
    const char stop = 0;
    (void)!write(stopFds_[1], &stop, 1);
    // The join comes before the closes because the thread still polls the read end. It can last as
    // long as an answer delay in progress.
    thread_.join();
    close(stopFds_[0]);
    close(stopFds_[1]);
}

}  // namespace noughts::window_test
