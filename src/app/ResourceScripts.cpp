#include "app/ResourceScripts.h"

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/files/ScriptRunner.h"

namespace ResourceScripts {

namespace {

// Found from the executable on every run: its folder's parent holds "Resources". A script that
// fails without a word of its own is named in the error text.
std::string run(const char* name, const Parameters& parameters) {
    const rt::FolderItem script = rt::Application::executableFile().parent().parent()
                                      .child("Resources")
                                      .child(std::string(name) + ".scpt");
    std::string errors;
    const int status = rt::runScript(script, parameters, &errors);
    if (status == 0) return {};
    if (!errors.empty()) return errors;
    if (status < 0) return "スクリプト \"" + std::string(name) + "\" を実行できませんでした。";
    return "スクリプト \"" + std::string(name) + "\" が失敗しました (終了コード " +
           std::to_string(status) + ")。";
}

} // namespace

std::string Say(const Parameters& parameters) { return run("Say", parameters); }
std::string SaySave(const Parameters& parameters) { return run("SaySave", parameters); }
std::string StopSay(const Parameters& parameters) { return run("StopSay", parameters); }
std::string KeyBordOpen(const Parameters& parameters) { return run("KeyBordOpen", parameters); }
std::string DicRegistration(const Parameters& parameters) {
    return run("DicRegistration", parameters);
}
std::string AcsessbilityOpen(const Parameters& parameters) {
    return run("AcsessbilityOpen", parameters);
}

} // namespace ResourceScripts
