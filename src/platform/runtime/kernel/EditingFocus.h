#pragma once
// The widget that edits for the user. While the menu bar or an open menu holds the keyboard focus
// (after Esc closed a menu, or while the user slides from menu to menu) the widget that had the
// focus before still is the one the Edit menu's commands act on, in the window they act on.

class QWidget;

namespace rt::platform {

// Starts watching focus changes (once per application object).
void watchEditingFocus();

// A menu of the bar is about to open: the widget that holds the keys of the editing window now is
// the one they go back to. Needed where the window is not active, and focus changes go unseen.
void noteMenuOpening();

// The active window, or, while none is (an open menu may have taken the activation), the front
// window of the runtime.
QWidget* editingWindow();

// The focus widget of the window (of editingWindow() when none is given), or, while a menu bar or
// menu holds the focus, the widget of that window that held it before.
QWidget* editingFocusWidget(QWidget* window = nullptr);

} // namespace rt::platform
