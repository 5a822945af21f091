/*
 * Reads the X server's idle time through the screen-saver extension, over a connection opened for
 * the call or one kept for the process. Both ways share QueryIdle, which gives -1 when the
 * extension, the allocation or the query fails.
 */
#include "platform/X11Idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

int64_t QueryIdle(Display *display)
{
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return -1;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return -1;
    int64_t idle = -1;
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        idle = int64_t(info->idle);
    XFree(info);
    return idle;
}

} // namespace

namespace X11Idle {

int64_t DisplayIdleMs(const char *displayName, bool *noDisplay)
{
    Display *display = XOpenDisplay(displayName);
    if (noDisplay)
        *noDisplay = !display;
    if (!display)
        return -1;
    const int64_t idle = QueryIdle(display);
    XCloseDisplay(display);
    return idle;
}

int64_t DefaultDisplayIdleMs()
{
    // Opened on the first call only; a failure is kept too, so later calls return -1.
    static Display *display = XOpenDisplay(nullptr);
    return display ? QueryIdle(display) : -1;
}

} // namespace X11Idle
