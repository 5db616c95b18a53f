#pragma once
// Document windows for the tests: each test gets its own folders (TestFolders), the settings at
// their factory values, the resource pictures in the application folder's bundle, and scripted
// dialogs, drags and contextual menus. Windows are made explicitly and destroyed with the test.

#include "support/EventLoop.h"
#include "support/TestFolders.h"
#include "window/MainWindow.h"

#include <QString>
#include <Qt>

#include <memory>
#include <string>

class QWidget;

class WindowTest : public TestFolders {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window, fully open (its constructor runs the Open events); shown when asked.
    std::unique_ptr<MainWindow> makeWindow(bool shown = false);

    // The folder of a book beside the application, and a file in it.
    std::string bookFolder(int index) const;

    // An RTF file holding the plain text.
    static std::string rtfOf(const std::string& text);

    // The editor widget behind the window's text area, where the platform delivers keys and the
    // input method's text.
    static QWidget* documentEditor(MainWindow& window);
    // Key presses and releases as the platform delivers them to the focused editor (the text area
    // takes the focus first): one key press for each character of the text.
    static void typeKeys(MainWindow& window, const QString& text);
    static void pressKey(MainWindow& window, int key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                         const QString& text = {});
    // An input method's composition of the text, then its commit, as a Japanese input method
    // sends them: no key press reaches the editor.
    static void commitInput(MainWindow& window, const QString& text);
};
