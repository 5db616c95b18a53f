// The native classes, registered with the message runtime when it is first used.

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSFontManager.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSResponder.h"
#include "platform/appkit/NSTextView.h"
#include "platform/appkit/NSWindow.h"

namespace objc::detail {

void registerBuiltinClasses() {
    appkit::registerResponderClass();
    appkit::registerApplicationClass();
    appkit::registerWindowClass();
    appkit::registerMenuClasses();
    appkit::registerTextViewClasses();
    appkit::registerFontManagerClass();
}

} // namespace objc::detail
