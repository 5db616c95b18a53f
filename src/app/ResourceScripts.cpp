#include "app/ResourceScripts.h"

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/files/ScriptRunner.h"

namespace ResourceScripts {

namespace {

// Found from the executable on every run: its folder's parent holds "Resources".
void run(const char* name, const Parameters& parameters) {
    const rt::FolderItem script = rt::Application::executableFile().parent().parent()
                                      .child("Resources")
                                      .child(std::string(name) + ".scpt");
    rt::runScript(script, parameters);
}

} // namespace

void Say(const Parameters& parameters) { run("Say", parameters); }
void SaySave(const Parameters& parameters) { run("SaySave", parameters); }
void StopSay(const Parameters& parameters) { run("StopSay", parameters); }
void KeyBordOpen(const Parameters& parameters) { run("KeyBordOpen", parameters); }
void DicRegistration(const Parameters& parameters) { run("DicRegistration", parameters); }
void AcsessbilityOpen(const Parameters& parameters) { run("AcsessbilityOpen", parameters); }

} // namespace ResourceScripts
