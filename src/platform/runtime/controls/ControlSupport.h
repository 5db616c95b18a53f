#pragma once
// What the controls' sources share behind their public headers: fonts by the names the program
// uses, colours, alignment, the key text that KeyDown events carry, and the guard around program
// code that a widget event calls.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/controls/TextAlignment.h"

#include <QColor>
#include <QFont>
#include <string>

class QImage;
class QKeyEvent;
class QWidget;

namespace rt {
class Picture;
enum class DragAction;
}

namespace rt::platform {

// The font a control shows for a family name ("System" or empty: the desktop's own font; other
// names through the map of document font names) and a size in points of the window's coordinates
// (one point is one unit of the layout, so a caption keeps its proportion to its frame); size 0
// keeps the desktop's size.
QFont controlFont(const std::string& family, float size, bool bold = false, bool italic = false,
                  bool underline = false);

QColor toQColor(const Color& color);
Color fromQColor(const QColor& color);

// Horizontal alignment for Qt; Default gives fallback.
Qt::Alignment toQtAlignment(TextAlignment alignment, Qt::Alignment fallback = Qt::AlignLeft);

// The runtime's name for the action a drag ended with or a drop proposes; Default for none.
DragAction dragActionOf(Qt::DropAction action);

// The text a KeyDown event carries: the typed characters, or for the editing and movement keys the
// control characters the program compares with (Return "\r" = 13, Tab 9, Backspace 8, Delete 127,
// Escape 27, arrows 28 to 31, Home 1, End 4, Page Up 11, Page Down 12, Enter 3). Empty for a key
// that gives no character (a lone modifier).
std::string keyText(const QKeyEvent& event);

// Runs an event handler of the program; an error that escapes it is reported and the fallback
// answered, so it never unwinds through the platform's event loop.
template <class R, class F> R guardedResult(R fallback, F&& f) noexcept {
    R result = fallback;
    guarded([&] { result = f(); });
    return result;
}

// The picture's image, or nullptr.
const QImage* imageOf(const Picture* picture);

// Starts the application-wide watch of held keys (see Keyboard.h); the controls call it when made.
void watchKeyboard();

} // namespace rt::platform
