#pragma once
// The native objects behind the runtime's own objects, for the program's messages.

#include "platform/objc/Runtime.h"

namespace rt {
class Window;
}

namespace objc {

// The window's native handle, an NSWindow (the same object for the window's whole life); nil for
// no window.
Id windowHandle(rt::Window* window);

} // namespace objc
