#include "platform/runtime/kernel/X11Server.h"

#include <QGuiApplication>

#include <dlfcn.h>

namespace rt::platform::x11 {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void* symbol(const char* name) {
    // Only a libxcb that is loaded already: asked on another platform, none is loaded for it. The
    // handle is kept, as the platform plugin keeps the library for the whole run.
    static void* const library =
        connection() ? dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    return library ? dlsym(library, name) : nullptr;
}

} // namespace rt::platform::x11
