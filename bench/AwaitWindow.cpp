// Waits until a top-level window of the given title is shown on $DISPLAY,
// prints its id and exits; exits with 1 after the given number of seconds.
//
//   bench_await_window TITLE [SECONDS]
//
// It holds one connection to the X server and sleeps until the server tells
// it of a window being mapped, so the wait costs the machine nothing while a
// benchmark runs. Polling with `xdotool search` instead starts a process that
// walks every window about twenty times a second, which takes a third of a
// core from the program measured.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The window's title as a UTF-8 string: _NET_WM_NAME, which Qt sets, or
// else WM_NAME.
std::string TitleOf(Display *display, Window window)
{
    const Atom names[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    for (const Atom name : names) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success && data) {
            std::string title(reinterpret_cast<const char *>(data), count);
            XFree(data);
            if (format == 8 && !title.empty())
                return title;
        }
    }
    return std::string();
}

bool IsShown(Display *display, Window window, const std::string &title)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
        && TitleOf(display, window) == title;
}

// A shown top-level window of the title, or None.
Window FindShown(Display *display, const std::string &title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i)
            if (IsShown(display, children[i], title))
                found = children[i];
        XFree(children);
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TITLE [SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 600);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    // Told of every window mapped from now on; one shown already is found
    // by the look that follows.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    Window found = FindShown(display, title);
    while (found == None) {
        while (found == None && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsShown(display, event.xmap.window, title))
                found = event.xmap.window;
            else if (event.type == PropertyNotify && IsShown(display, event.xproperty.window, title))
                found = event.xproperty.window;
            else if (event.type == MapNotify)
                // A window may take its title after it is shown.
                XSelectInput(display, event.xmap.window, PropertyChangeMask);
        }
        if (found != None)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "%s: no window '%s'\n", argv[0], title.c_str());
            return 1;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    std::printf("%lu\n", found);
    XCloseDisplay(display);
    return 0;
}
