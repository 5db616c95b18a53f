#include "platform/runtime/kernel/StandardEdit.h"

#include "platform/runtime/kernel/EditingFocus.h"
#include "platform/runtime/kernel/Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace rt::platform {

namespace {

enum class Edit { None, Cut, Copy, Paste, Clear, SelectAll };

Edit editOf(const std::string& name) {
    static const struct {
        const char* name;
        Edit edit;
    } names[] = {{"EditCut", Edit::Cut},
                 {"EditCopy", Edit::Copy},
                 {"EditPaste", Edit::Paste},
                 {"EditClear", Edit::Clear},
                 {"EditSelectAll", Edit::SelectAll}};
    for (const auto& n : names)
        if (equalsIgnoringCase(name, n.name)) return n.edit;
    return Edit::None;
}

QWidget* focused() {
    return editingFocusWidget();
}

// What a text control can do now: cut and delete need an editable selection, copy a selection,
// paste an editable control, select-all some text.
bool can(QLineEdit& e, Edit edit) {
    switch (edit) {
    case Edit::Cut:
    case Edit::Clear:
        return !e.isReadOnly() && e.hasSelectedText() && e.echoMode() == QLineEdit::Normal;
    case Edit::Copy:
        return e.hasSelectedText() && e.echoMode() == QLineEdit::Normal;
    case Edit::Paste:
        return !e.isReadOnly();
    case Edit::SelectAll:
        return !e.text().isEmpty();
    case Edit::None:
        break;
    }
    return false;
}

template <class TextEdit> bool can(TextEdit& e, Edit edit) {
    const bool selection = e.textCursor().hasSelection();
    switch (edit) {
    case Edit::Cut:
    case Edit::Clear:
        return !e.isReadOnly() && selection;
    case Edit::Copy:
        return selection;
    case Edit::Paste:
        return !e.isReadOnly() && e.canPaste();
    case Edit::SelectAll:
        return !e.document()->isEmpty();
    case Edit::None:
        break;
    }
    return false;
}

void perform(QLineEdit& e, Edit edit) {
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
        e.del();
        break;
    case Edit::SelectAll:
        e.selectAll();
        break;
    case Edit::None:
        break;
    }
}

template <class TextEdit> void perform(TextEdit& e, Edit edit) {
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
    case Edit::Clear: {
        // Through the control's cursor, so the deletion is one step of the control's undo.
        QTextCursor cursor = e.textCursor();
        cursor.removeSelectedText();
        e.setTextCursor(cursor);
        break;
    }
    case Edit::SelectAll:
        e.selectAll();
        break;
    case Edit::None:
        break;
    }
}

template <class Action> bool onFocused(Edit edit, Action&& action) {
    QWidget* w = focused();
    if (!w || edit == Edit::None) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return action(*e);
    if (auto* e = qobject_cast<QTextEdit*>(w)) return action(*e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return action(*e);
    return false;
}

} // namespace

bool standardEditServes(const std::string& name) {
    const Edit edit = editOf(name);
    return onFocused(edit, [edit](auto& e) { return can(e, edit); });
}

bool performStandardEdit(const std::string& name) {
    const Edit edit = editOf(name);
    return onFocused(edit, [edit](auto& e) {
        if (!can(e, edit)) return false;
        perform(e, edit);
        return true;
    });
}

} // namespace rt::platform
