#include "app/Startup.h"

#include "app/App.h"
#include "documents/FileTypes1.h"
#include "menus/ApplicationMenuHandlers.h"
#include "menus/MainMenuBar.h"

#include <memory>

namespace {
std::unique_ptr<App> theApp;
} // namespace

App* TheApp() { return theApp.get(); }

void _NewAppInstance() {
    auto app = std::make_unique<App>();
    app->setVersion({6, 0, 0, 0, 0}, {"", "", ""});
    app->setMenuBar(&TheMainMenuBar());
    theApp = std::move(app);
    theApp->registerAsApplication();
}

void _EarlyStartup() {
    // The file types come first: every open and save dialog relies on them.
    FileTypes1::_Initialize();
    _NewAppInstance();
    // Binding needs the application object, but no item has to exist for a name to be bound.
    _ApplicationAddMenuHandlers();
}

int RunVelmarin() {
    rt::initialiseRuntime();
    _EarlyStartup();
    return theApp->run();
}
