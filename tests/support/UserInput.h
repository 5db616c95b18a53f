#pragma once
// The user's hand on a document window, as the platform delivers it: key presses and releases sent
// to the document's editor with the focus, and an input method's composition and commit.

#include <QString>
#include <Qt>

#include <string>

class MainWindow;
class QWidget;

// The editor widget behind the window's text area, where the platform delivers keys and the
// input method's text.
QWidget* documentEditor(MainWindow& window);
// Key presses and releases as the platform delivers them to the focused editor (the text area
// takes the focus first): one key press for each character of the text.
void typeKeys(MainWindow& window, const QString& text);
void pressKey(MainWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {});
// An input method's composition of the text, then its commit, as a Japanese input method
// sends them: no key press reaches the editor.
void commitInput(MainWindow& window, const QString& text);
// A key pressed and released in the widget (which has the focus) as the platform delivers it:
// the window's shortcuts (a sheet's default and cancel buttons) see it first.
void pressKeyIn(QWidget* widget, int key, const QString& text = {});
// The input method's composition and commit of the text in the widget.
void commitInputIn(QWidget* widget, const QString& text);
// The user puts the text in place of the whole document (an edit, so the document counts as
// changed): everything selected, then the text committed by the input method; an empty text
// is typed and deleted again.
void editText(MainWindow& window, const std::string& text);
