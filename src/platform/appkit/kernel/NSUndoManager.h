#pragma once
// The undo manager of a window: the text views of the window record their edits in their
// documents' undo stacks, and the window's manager undoes and redoes in the text view that had
// the keyboard focus last (the only one, in a window with one text view).

#include "platform/objc/Class.h"

#include <QPointer>
#include <QWidget>

namespace rt {
class Window;
}

namespace appkit {

class TextViewWidget;

class NSUndoManager : public objc::Object {
public:
    static objc::Class* classObject();
    // A new manager (count 1) over the text views inside the scope widget: a window's top-level
    // widget, or one text view alone.
    static NSUndoManager* create(QWidget* scope);

    NSUndoManager() = default;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    // Forgets every step of the text views it serves.
    void removeAllActions();

    // The text view whose steps it undoes now, or nullptr.
    TextViewWidget* target() const;

private:
    QPointer<QWidget> scope_;
};

// The undo manager of the runtime window: one per window, made on first use, gone with the
// window; nullptr for nullptr. The window object answers it as its `undoManager`.
NSUndoManager* undoManagerForWindow(rt::Window* window);
// The undo manager a text view records in: its window's, or one of its own while it is in no
// runtime window.
NSUndoManager* undoManagerForTextView(TextViewWidget* view);

void registerUndoManagerClass();

} // namespace appkit
