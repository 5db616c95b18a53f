/*
 * Speaks a view's text by passing it to one bundled script, and stops by running another. Both go
 * through one helper, which shows a message box when a script ends with a status other than zero.
 */
#include "platform/appkit/textview/TextViewSpeech.h"

#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/richtext/TableChain.h"
#include "platform/runtime/files/ScriptRunner.h"
#include "platform/runtime/files/ScriptTextArgument.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QTextCursor>

#include <string>
#include <vector>

namespace appkit {

namespace {

// Runs a speech script of the bundle; one that fails says why, as the speech commands do.
void runSpeechScript(const char* name, const std::vector<std::string>& parameters) {
    const rt::FolderItem script =
        rt::Application::resourcesFolder().child(std::string(name) + ".scpt");
    std::string errors;
    const int status = rt::runScript(script, parameters, &errors);
    if (status == 0) return;
    // A script can fail without any error text; the message then names the script, so the box
    // always gives a reason.
    if (errors.empty())
        errors = "スクリプト \"" + std::string(name) + "\" を実行できませんでした。";
    rt::messageBox("読み上げできませんでした。\n" + errors);
}

} // namespace

void startSpeaking(TextViewWidget* view) {
    if (!view) return;
    const QTextCursor selection = view->textCursor();
    const QString text = selection.hasSelection() ? richtext::plainText(selection)
                                                  : richtext::plainText(view->document());
    // With nothing to read, no script runs and no message can appear.
    if (text.isEmpty()) return;
    const rt::ScriptTextArgument argument(text.toStdString());
    // No voice named: the scripts' default voice.
    runSpeechScript("Say", {argument.value(), std::string()});
}

void stopSpeaking() {
    // Needs no view, as it passes nothing to the script.
    runSpeechScript("StopSay", {});
}

} // namespace appkit
