#pragma once
// The text view's key bindings: which keys stand for which of its actions. A bound key is sent as
// the action's selector along the responder chain, from the text view on; every other key is
// typed or handled by the editor's own key handling. The text view decides, action by action,
// whether it takes a bound key now (TextViewWidget::takesKeyAction): where it does not, the
// key goes to the editor's own handling, too.

#include "platform/objc/Runtime.h"

class QKeyEvent;

namespace appkit {

enum class KeyAction {
    None,
    KillToEndOfParagraph, // deleteToEndOfParagraph:
    Yank,                 // yank:
    Undo,                 // undo:
    Redo,                 // redo:
    Cut,                  // cut:
    DeleteBackward,       // deleteBackward:
    DeleteForward,        // deleteForward:
    MoveUp,               // moveUp:
    MoveDown,
    MoveLeft,
    MoveRight,
    MoveToLineStart, // moveToBeginningOfLine:
    MoveToLineEnd,   // moveToEndOfLine:
    PageUp,
    PageDown, // the last: selectorOf counts the actions by it
};

struct KeyBinding {
    KeyAction action = KeyAction::None;
    // The moves with Shift: the selection grows with the caret (the ...AndModifySelection:
    // selectors).
    bool extendsSelection = false;
};

// The action bound to the key pressed (Shift, Control, Alt and Meta are told apart; the keypad's
// flag is not), or KeyAction::None.
KeyBinding keyBindingOf(const QKeyEvent& event);

// The selector the binding is sent as.
objc::Sel selectorOf(KeyBinding binding);

} // namespace appkit
