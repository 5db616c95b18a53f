// The native classes, registered with the message runtime when it is first used.

#include "platform/appkit/kernel/NSApplication.h"
#include "platform/appkit/kernel/NSFontManager.h"
#include "platform/appkit/kernel/NSMenu.h"
#include "platform/appkit/kernel/NSResponder.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/windows/NSWindow.h"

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
