#include "platform/runtime/kernel/StandardEdit.h"

#include "platform/runtime/kernel/EditingFocus.h"
#include "platform/runtime/kernel/Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace rt::platform {

namespace {

enum class Edit { Cut, Copy, Paste, Clear, SelectAll };

// What an edit asks of the focused control before it can be carried out.
enum Needs : unsigned {
    NeedsEditable = 1,  // the control takes changes
    NeedsSelection = 2, // some text is selected (a hidden password's selection is none)
    NeedsPasteable = 4, // the clipboard holds something the control can take
    NeedsText = 8,      // the control holds some text
};

struct EditItem {
    const char* name;
    Edit edit;
    unsigned needs;
};

// Cut and delete need an editable selection, copy a selection, paste an editable control that
// can take the clipboard, select-all some text.
constexpr EditItem editItems[] = {
    {"EditCut", Edit::Cut, NeedsEditable | NeedsSelection},
    {"EditCopy", Edit::Copy, NeedsSelection},
    {"EditPaste", Edit::Paste, NeedsEditable | NeedsPasteable},
    {"EditClear", Edit::Clear, NeedsEditable | NeedsSelection},
    {"EditSelectAll", Edit::SelectAll, NeedsText},
};

const EditItem* itemOf(const std::string& name) {
    for (const EditItem& item : editItems)
        if (equalsIgnoringCase(name, item.name)) return &item;
    return nullptr;
}

// What the controls answer for the needs; the two text edits answer alike.
bool hasSelection(const QLineEdit& e) {
    return e.hasSelectedText() && e.echoMode() == QLineEdit::Normal;
}
template <class TextEdit> bool hasSelection(const TextEdit& e) {
    return e.textCursor().hasSelection();
}
bool canTakeClipboard(const QLineEdit&) {
    return true; // a line edit takes any clipboard text
}
template <class TextEdit> bool canTakeClipboard(const TextEdit& e) {
    return e.canPaste();
}
bool hasText(const QLineEdit& e) {
    return !e.text().isEmpty();
}
template <class TextEdit> bool hasText(const TextEdit& e) {
    return !e.document()->isEmpty();
}

// Only the needs the item has are asked: asking for the clipboard can be slow.
template <class Editor> bool can(const Editor& e, const EditItem& item) {
    const auto needs = [&item](Needs n) { return (item.needs & n) != 0; };
    if (needs(NeedsEditable) && e.isReadOnly()) return false;
    if (needs(NeedsSelection) && !hasSelection(e)) return false;
    if (needs(NeedsPasteable) && !canTakeClipboard(e)) return false;
    if (needs(NeedsText) && !hasText(e)) return false;
    return true;
}

void deleteSelection(QLineEdit& e) {
    e.del();
}

template <class TextEdit> void deleteSelection(TextEdit& e) {
    // Through the control's cursor, so the deletion is one step of the control's undo.
    QTextCursor cursor = e.textCursor();
    cursor.removeSelectedText();
    e.setTextCursor(cursor);
}

template <class Editor> void perform(Editor& e, Edit edit) {
    switch (edit) {
    case Edit::Cut:
        e.cut();
        break;
    case Edit::Copy:
        e.copy();
        break;
    case Edit::Paste:
        e.paste();
        break;
    case Edit::Clear:
        deleteSelection(e);
        break;
    case Edit::SelectAll:
        e.selectAll();
        break;
    }
}

// Runs action on the focused text control as its own type; false where there is none.
template <class Action> bool onFocused(Action&& action) {
    QWidget* w = editingFocusWidget();
    if (!w) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return action(*e);
    if (auto* e = qobject_cast<QTextEdit*>(w)) return action(*e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return action(*e);
    return false;
}

} // namespace

bool standardEditServes(const std::string& name) {
    const EditItem* item = itemOf(name);
    return item && onFocused([item](auto& e) { return can(e, *item); });
}

bool performStandardEdit(const std::string& name) {
    const EditItem* item = itemOf(name);
    return item && onFocused([item](auto& e) {
        if (!can(e, *item)) return false;
        perform(e, item->edit);
        return true;
    });
}

} // namespace rt::platform
