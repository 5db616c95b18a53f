#include "support/UserInput.h"

#include "platform/appkit/NSTextView.h"
#include "platform/appkit/TextViewWidget.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/MainWindow.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

QWidget* documentEditor(MainWindow& window) {
    return static_cast<appkit::NSTextView*>(window.textView())->widget();
}

void pressKey(MainWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    window.MainTextArea()->setFocus();
    QWidget* editor = documentEditor(window);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(editor, &up);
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
    window.MainTextArea()->setFocus();
    QWidget* editor = documentEditor(window);
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(editor, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(editor, &commit);
}

void editText(MainWindow& window, const std::string& text) {
    window.MainTextArea()->selectAll();
    if (!text.empty()) return commitInput(window, QString::fromStdString(text));
    commitInput(window, QStringLiteral("x"));
    pressKey(window, Qt::Key_Backspace);
}
