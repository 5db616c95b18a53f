#pragma once
// Message, open, save and colour dialogs. Every dialog goes through one presenter: on screen it is
// a real dialog; a test scripts the answers beforehand (DialogScript) and reads what was asked.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/files/FolderItem.h"

#include <optional>
#include <string>
#include <vector>

namespace rt {

class Window;

enum class DialogButton { Action, Cancel, Alternate };

class MessageDialog {
public:
    std::string title;
    std::string message;     // the bold first line
    std::string explanation; // the text below it
    std::string actionButtonCaption = "OK";
    std::string cancelButtonCaption = "キャンセル"; // the runtime's own caption, in Japanese
    std::string alternateButtonCaption;
    bool cancelButtonVisible = false;
    bool alternateButtonVisible = false;

    DialogButton showModal();                     // application-modal
    DialogButton showModalWithin(Window* parent); // a sheet over the window
};

// A plain box with one OK button.
void messageBox(const std::string& text);

class OpenDialog {
public:
    std::string title;
    std::string promptText;
    std::string filter; // type names joined by ";" (see FileType.h); empty admits every file
    FolderItem initialFolder;

    FolderItem showModal(); // no item when cancelled
    FolderItem showModalWithin(Window* parent);
};

// The chosen file type's extension is appended to a name that does not already end in an extension
// of one of the filter's types; with no filter the name stays as typed. A typed name that names a
// folder (not a package) enters that folder instead. Saving under a new name that differs only in
// letter case from an item already in the folder is asked about first.
class SaveDialog {
public:
    std::string title;
    std::string promptText;
    std::string filter;
    FolderItem initialFolder;
    std::string suggestedFileName;

    FolderItem showModal();
    FolderItem showModalWithin(Window* parent);
};

// A modal colour picker; no colour when cancelled.
std::optional<Color> selectColor(const std::string& prompt, Color start);

// What a dialog asked, as the presenter recorded it.
struct ShownDialog {
    enum class Kind { Message, Open, Save, Color } kind;
    // message: the message text; for file and colour dialogs, their prompt.
    std::string title, message, explanation, filter, suggestedFileName;
    // Message dialogs: captions of the visible buttons (action, cancel, alternate); messageBox: "OK".
    std::vector<std::string> buttons;
    FolderItem initialFolder;
    bool asSheet = false;
};

// Scripted answers for tests. While any answer is queued, or scripting is on, no real dialog is
// shown: each dialog takes the next answer of its kind (an unscripted one answers Cancel). A
// scripted save answer passes through the extension rule above as typed with the first type chosen;
// it stands for a confirmed name where the name exists, and where it enters a folder or its
// letter-case question is not answered with the action, the dialog takes the next save answer.
// Real dialogs are recorded too; messageBox takes the next message answer like any message dialog.
class DialogScript {
public:
    static void enable(bool on); // on: dialogs never block, unscripted ones cancel
    static bool enabled();
    static void pressNextMessageButton(DialogButton button);
    static void answerNextOpen(const FolderItem& file); // a null item cancels
    static void answerNextSave(const FolderItem& file);
    static void answerNextColor(std::optional<Color> color);
    static const std::vector<ShownDialog>& shown();
    static void reset(); // clears answers and the record, scripting off
};

} // namespace rt
