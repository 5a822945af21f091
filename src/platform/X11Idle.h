// The X server's own idle time (the screen-saver extension): the time since the last
// keyboard or mouse input anywhere on the desktop. Apart from IdleSource so that the X11
// headers' macros meet no Qt name.
#pragma once

#include <cstdint>

namespace X11Idle {

// Milliseconds without input on the display named (null: $DISPLAY), over a connection
// opened and closed for the call; -1 when the display cannot be opened (*noDisplay set) or
// has no screen-saver extension.
int64_t DisplayIdleMs(const char *displayName, bool *noDisplay = nullptr);

// The same on $DISPLAY over one connection kept for the process (window thread only).
int64_t DefaultDisplayIdleMs();

} // namespace X11Idle
