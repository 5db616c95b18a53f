#include "menus/ApplicationMenuHandlers.h"

#include "app/App.h"
#include "menus/MainMenuBar.h"

#include <cstdint>

namespace {

// One binding: the item name and the App method that serves it, taking nothing or (for an item
// array) the chosen member's index.
struct Binding {
    const char* name;
    bool (App::*plain)() = nullptr;
    bool (App::*indexed)(std::int64_t) = nullptr;
};

// In binding order. Calculator and TemplateDelete are bound although no item carries them.
const Binding bindings[] = {
    {"About", &App::_About_Action},
    {"Help", &App::_Help_Action},
    {"FileOpen", &App::_FileOpen_Action},
    {"Prefarance", &App::_Prefarance_Action},
    {"Calculator", &App::_Calculator_Action},
    {"ColorMeter", &App::_ColorMeter_Action},
    {"iBooks", &App::_iBooks_Action},
    {"MacDictionary", &App::_MacDictionary_Action},
    {"Preview", &App::_Preview_Action},
    {"Voice", nullptr, &App::_Voice_Action},
    {"FilePageSetup", &App::_FilePageSetup_Action},
    {"FontBook", &App::_FontBook_Action},
    {"Caluculator", &App::_Caluculator_Action},
    {"VoiceOverUtility", &App::_VoiceOverUtility_Action},
    {"Acssebility", &App::_Acssebility_Action},
    {"TemplateDelete", &App::_TemplateDelete_Action},
};

App& application(const char* name) {
    App* app = TheApp();
    if (app == nullptr)
        throw MenuError("cannot bind the menu handler \"" + std::string(name) +
                        "\": there is no application object");
    return *app;
}

} // namespace

void _ApplicationAddMenuHandlers() {
    for (const Binding& binding : bindings) {
        App& app = application(binding.name);
        App* target = &app;
        if (binding.indexed != nullptr) {
            auto method = binding.indexed;
            app.addMenuHandler(binding.name,
                               rt::MenuHandlerTable::Indexed([target, method](std::int64_t index) {
                                   return (target->*method)(index);
                               }));
        } else {
            auto method = binding.plain;
            app.addMenuHandler(binding.name, rt::MenuHandlerTable::Plain(
                                                 [target, method] { return (target->*method)(); }));
        }
    }
}
