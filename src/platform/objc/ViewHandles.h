#pragma once
// The native view behind a runtime control, for the program's messages (a title-bar accessory
// takes one as its view).

#include "platform/objc/Runtime.h"

namespace rt {
class Control;
}

namespace objc {

// The control's native view: the native object its widget already answers to (the text area's
// scroll view), else an NSView over the widget, the same object for the control's whole life; nil
// for no control.
Id viewHandle(const rt::Control* control);

} // namespace objc
