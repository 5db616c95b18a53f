#pragma once
// Responders attached to widgets: the native object that answers actions for a widget (the text
// view over its text editor, a window over its top-level widget). The responder chain starts at
// the focused widget's responder, found through these attachments. For the platform layer only.

#include "platform/objc/Runtime.h"

class QWidget;

namespace objc {

// Makes the object the widget's responder (nil detaches the widget's responder). A widget has at
// most one responder and a responder at most one widget; the attachment holds no reference and
// ends by itself when either the widget or the object is destroyed.
void attachResponder(QWidget* widget, Id responder);
// The responder attached to exactly this widget, or nil.
Id responderForWidget(const QWidget* widget);
// The widget the responder is attached to, or nullptr.
QWidget* widgetOfResponder(Id responder);
// The responder of the widget or, failing that, of its nearest ancestor that has one; nil when
// none up to the top-level widget has one.
Id nearestResponder(const QWidget* widget);

} // namespace objc
