#include "support/UserInput.h"

#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

QWidget* documentEditor(MainWindow& window) {
    return static_cast<appkit::NSTextView*>(window.textView())->widget();
}

// QtGui's entry for a key through the shortcut map before it is delivered (exported for Qt's test
// library, which declares it the same way).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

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
    commitInputIn(focusedEditor(window), text);
}

void commitInputIn(QWidget* widget, const QString& text) {
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(widget, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

void pressKeyIn(QWidget* widget, int key, const QString& text) {
    // Qt's own first step for a key press, which its test library takes too: the shortcut map.
    if (!qt_sendShortcutOverrideEvent(widget, 0, key, Qt::NoModifier, text, false, 1)) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &down);
    }
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

void editText(MainWindow& window, const std::string& text) {
    window.MainTextArea()->selectAll();
    if (!text.empty()) return commitInput(window, QString::fromStdString(text));
    commitInput(window, QStringLiteral("x"));
    pressKey(window, Qt::Key_Backspace);
}
