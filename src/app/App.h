#pragma once
// The application object: start-up's Open and the quit's Close, and the application-level menu
// commands (About, help, open, settings, voices, page setup, the outside utilities).

#include "platform/runtime/kernel/Application.h"

#include <cstdint>

class App : public rt::Application {
public:
    App();

    void Event_Open();
    void Event_Close();
    bool Event_CancelClose();
    void Event_EnableMenuItems();
    bool Event_HandleAppleEvent(const std::string& eventClass, const std::string& eventID);
    void Event_NewDocument();
    void Event_OpenDocument(const rt::FolderItem& item);
    void Event_Activate();
    void Event_Deactivate();

    bool _About_Action();
    bool _Help_Action();
    bool _FileOpen_Action();
    bool _Prefarance_Action();
    bool _Calculator_Action();
    bool _ColorMeter_Action();
    bool _iBooks_Action();
    bool _MacDictionary_Action();
    bool _Preview_Action();
    bool _Voice_Action(std::int64_t index);
    bool _FilePageSetup_Action();
    bool _FontBook_Action();
    bool _Caluculator_Action();
    bool _VoiceOverUtility_Action();
    bool _Acssebility_Action();
    bool _TemplateDelete_Action();

    void LoadPreferences();
    void SavePreferences();
};

// The application object (nullptr before start-up has made it).
App* TheApp();

// Opens the help book of the bundle in the help viewer; a viewer that cannot be started is said
// so. The Help menu and the document window both come here.
void ShowHelpBook();
