// The application object's events: the Open sequence at start-up and the Close step at quit.

#include "app/App.h"

#include "app/GlobalModule.h"
#include "menus/FontName.h"
#include "platform/runtime/windows/Dialogs.h"
#include "window/MainWindow.h"

#include <exception>

App::App() {
    Open = [this] { Event_Open(); };
    Close = [this] { Event_Close(); };
    CancelClose = [this] { return Event_CancelClose(); };
    EnableMenuItems = [this] { Event_EnableMenuItems(); };
    HandleAppleEvent = [this](const std::string& eventClass, const std::string& eventID) {
        return Event_HandleAppleEvent(eventClass, eventID);
    };
    NewDocument = [this] { Event_NewDocument(); };
    OpenDocument = [this](const rt::FolderItem& item) { Event_OpenDocument(item); };
    Activate = [this] { Event_Activate(); };
    Deactivate = [this] { Event_Deactivate(); };
}

void App::Event_Open() {
    // The settings come first: the window and the menus read them.
    LoadPreferences();

    // One FontName item per installed font; the designed item 0 takes the first font.
    const int fonts = rt::Application::fontCount();
    if (fonts > 0) {
        if (rt::MenuItem* first = FontNameItem(0)) first->setText(rt::Application::font(0));
        for (int i = 1; i < fonts; ++i) FontName::Create()->setText(rt::Application::font(i));
    }

    GlobalModule::KeyScript(1);

    // The first book, formed by name; nothing checks or creates the folders.
    GlobalModule::initialFolderItem =
        rt::Application::applicationFolder().child("DataBase").child("Books00");
    GlobalModule::filepath =
        rt::Application::applicationFolder().child("DataBase").child("Books00").nativePath();

    // Shown at every start, whatever OpenNewWindowFlag says.
    TheMainWindow().show();
}

void App::Event_Close() {
    try {
        SavePreferences();
    } catch (const std::exception& error) {
        rt::messageBox(std::string("設定を保存できませんでした。\n") + error.what());
    }
}

bool App::Event_CancelClose() { return false; }

bool App::Event_HandleAppleEvent(const std::string&, const std::string&) { return false; }

void App::Event_NewDocument() {}

// A file handed over by the desktop is not opened.
void App::Event_OpenDocument(const rt::FolderItem&) {}

void App::Event_Activate() {}

void App::Event_Deactivate() {}
