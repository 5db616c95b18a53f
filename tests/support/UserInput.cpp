#include "support/UserInput.h"

#include "platform/appkit/NSTextView.h"
#include "platform/appkit/TextViewWidget.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

QWidget* documentEditor(MainWindow& window) {
    return static_cast<appkit::NSTextView*>(window.textView())->widget();
}

namespace {

// Where the platform delivers keys and input-method text: the focused widget, which is the
// document's editor once its text area took the focus. A window that is not shown has no focused
// widget; its editor takes them directly.
QWidget* focusedEditor(MainWindow& window) {
    window.MainTextArea()->setFocus();
    QWidget* editor = documentEditor(window);
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == editor || editor->isAncestorOf(focused)) ? focused : editor;
}

} // namespace

void pressKey(MainWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* editor = focusedEditor(window);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(editor, &up);
}

void typeKeys(MainWindow& window, const QString& text) {
    for (const QChar c : text) {
        // Letters of A to Z have their own key; anything else comes as a key with its text.
        const bool letter = c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('Z');
        const int key = letter ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space;
        pressKey(window, key, Qt::NoModifier, QString(c));
    }
}

void commitInput(MainWindow& window, const QString& text) {
    QWidget* editor = focusedEditor(window);
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(editor, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(editor, &commit);
}

void editText(MainWindow& window, const std::string& text) {
    window.MainTextArea()->selectAll();
    if (!text.empty()) return commitInput(window, QString::fromStdString(text));
    commitInput(window, QStringLiteral("x"));
    pressKey(window, Qt::Key_Backspace);
}
