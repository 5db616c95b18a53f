#pragma once
// The document window. For now a plain window under the menu bar, so the program can be used and
// quit; its layout and life cycle grow here.

#include "platform/runtime/Window.h"

class MainWindow : public rt::Window {
public:
    MainWindow();
    void Event_Close();
};

// The default document window, made on first use.
MainWindow& TheMainWindow();
