#include "window/MainWindow.h"

#include "menus/MainMenuBar.h"
#include "platform/runtime/Application.h"


MainWindow::MainWindow() {
    setTitle("Velmarin");
    setMenuBar(&TheMainMenuBar());
    setBounds(40, 60, 1000, 900);
    setMinimumSize(700, 500);
    Close = [this] { Event_Close(); };
}

// Closing the document window ends the program.
void MainWindow::Event_Close() {
    if (rt::Application* app = rt::Application::instance()) app->quit();
}

// Kept until the process ends: the platform's windows must not be torn down after its
// application object is gone.
MainWindow& TheMainWindow() {
    static MainWindow* instance = new MainWindow;
    return *instance;
}
