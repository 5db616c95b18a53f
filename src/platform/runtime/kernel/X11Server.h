#pragma once
// The X server the application talks to where the platform is X11. libxcb is loaded by the
// platform plugin there; its functions are reached through the loader, so that nothing more is
// linked and other platforms run without it.

struct xcb_connection_t;

namespace rt::platform::x11 {

// The application's connection to the X server; null unless the platform is X11.
xcb_connection_t* connection();

// The libxcb function of that name; null where libxcb is not loaded or lacks it.
void* symbol(const char* name);
template <class FunctionPointer> FunctionPointer function(const char* name) {
    return reinterpret_cast<FunctionPointer>(symbol(name));
}

} // namespace rt::platform::x11
