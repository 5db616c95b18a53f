#pragma once
// The widget that edits for the user. While the menu bar holds the keyboard focus (after Esc
// closed a menu, or while the user slides from menu to menu by keys) the widget that had the focus
// before still is the one the Edit menu's commands act on.

class QWidget;

namespace rt::platform {

// Starts watching focus changes (once per application object).
void watchEditingFocus();

// The focus widget of the window (of the application when none is given), or, while a menu bar or
// menu of that window holds the focus, the widget that held it before.
QWidget* editingFocusWidget(QWidget* window = nullptr);

} // namespace rt::platform
