#pragma once
// Document windows for the tests: each test gets its own folders (TestFolders), the settings at
// their factory values, the resource pictures in the application folder's bundle, and scripted
// dialogs, drags and contextual menus. Windows are made explicitly and destroyed with the test.

#include "support/EventLoop.h"
#include "support/TestFolders.h"
#include "support/UserInput.h"
#include "window/MainWindow.h"

#include <memory>
#include <string>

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
};
