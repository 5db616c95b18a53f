#include "platform/appkit/kernel/NSUndoManager.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/windows/NSWindow.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/windows/Window.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace appkit {

namespace {

// Keeps a scope widget's manager for as long as the widget lives.
class ManagerHolder : public QObject {
public:
    ManagerHolder(QWidget* scope, NSUndoManager* manager) : QObject(scope), manager(manager) {
        setObjectName(QStringLiteral("velmarin-undo-manager"));
    }
    ~ManagerHolder() override { manager->release(); }
    NSUndoManager* manager;
};

NSUndoManager* managerOfScope(QWidget* scope) {
    if (!scope) return nullptr;
    for (QObject* child : scope->children())
        if (auto* holder = dynamic_cast<ManagerHolder*>(child)) return holder->manager;
    auto* holder = new ManagerHolder(scope, NSUndoManager::create(scope));
    return holder->manager;
}

// Up to this many characters (a long chapter) the text is compared before and after a step to
// tell a step that only set styles back. A longer text keeps Qt's caret after such a step: the
// copies and the selection painted over a whole long text would double the undo's time.
constexpr int kComparedLength = 1 << 16;

// Runs an undo or redo step and then selects what it changed, as a writer looks for it: the
// range whose styles it set back, or the text it put back. Qt alone leaves a bare caret at the
// step's end, so an undone style change loses its selection. A step that took text away, or
// exchanged text (Replace All, typing over a selection), keeps Qt's caret: a selection over all
// it touched would be replaced whole by the next key.
void stepSelectingChange(TextViewWidget* view, const std::function<void(QTextEdit*)>& step) {
    QTextDocument* doc = view->document();
    const bool compared = doc->characterCount() <= kComparedLength;
    const QString before = compared ? doc->toPlainText() : QString();
    int from = -1;
    int to = -1;
    int removed = 0;
    int added = 0;
    const QMetaObject::Connection watch = QObject::connect(
        doc, &QTextDocument::contentsChange, view, [&](int position, int gone, int come) {
            from = from < 0 ? position : std::min(from, position);
            to = std::max(to, position + come);
            removed += gone;
            added += come;
        });
    step(view);
    QObject::disconnect(watch);
    if (from < 0) return;
    const bool stylesOnly = compared && doc->toPlainText() == before;
    const bool putBack = removed == 0 && added > 0;
    if (!stylesOnly && !putBack) return;
    // The span Qt reports can take in the paragraph end after the last character.
    const int end = std::max(0, doc->characterCount() - 1);
    from = std::min(from, end);
    // The caret end stays where Qt's step left it, so the view scrolls no further than before.
    QTextCursor cursor = view->textCursor();
    const bool caretAtStart = cursor.position() <= from;
    cursor.setPosition(caretAtStart ? std::clamp(to, from, end) : from);
    cursor.setPosition(caretAtStart ? from : std::clamp(to, from, end), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

} // namespace

objc::Class* NSUndoManager::classObject() {
    static objc::Class* cls = [] {
        registerUndoManagerClass();
        return objc::lookUpClass("NSUndoManager");
    }();
    return cls;
}

NSUndoManager* NSUndoManager::create(QWidget* scope) {
    auto* manager = objc::createInstance<NSUndoManager>(classObject());
    manager->scope_ = scope;
    return manager;
}

TextViewWidget* NSUndoManager::target() const {
    QWidget* scope = scope_.data();
    if (!scope) return nullptr;
    if (auto* view = qobject_cast<TextViewWidget*>(scope)) return view;
    TextViewWidget* best = nullptr;
    for (TextViewWidget* view : scope->findChildren<TextViewWidget*>()) {
        // A text view that lies in a window of its own (a sheet) is that window's business.
        if (view->window() != scope->window()) continue;
        if (!best || view->focusSerial() > best->focusSerial()) best = view;
    }
    return best;
}

bool NSUndoManager::canUndo() const {
    TextViewWidget* view = target();
    return view && view->isUndoRedoEnabled() && view->document()->isUndoAvailable();
}

bool NSUndoManager::canRedo() const {
    TextViewWidget* view = target();
    return view && view->isUndoRedoEnabled() && view->document()->isRedoAvailable();
}

void NSUndoManager::undo() {
    if (TextViewWidget* view = target(); view && canUndo())
        stepSelectingChange(view, undoDeferringLayout);
}

void NSUndoManager::redo() {
    if (TextViewWidget* view = target(); view && canRedo())
        stepSelectingChange(view, redoDeferringLayout);
}

void NSUndoManager::removeAllActions() {
    QWidget* scope = scope_.data();
    if (!scope) return;
    if (auto* view = qobject_cast<TextViewWidget*>(scope)) {
        view->document()->clearUndoRedoStacks();
        return;
    }
    for (TextViewWidget* view : scope->findChildren<TextViewWidget*>())
        view->document()->clearUndoRedoStacks();
}

NSUndoManager* undoManagerForWindow(rt::Window* window) {
    if (!window) return nullptr;
    auto* widget = static_cast<QWidget*>(window->platformWidget());
    return managerOfScope(widget ? widget->window() : nullptr);
}

NSUndoManager* undoManagerForTextView(TextViewWidget* view) {
    if (!view) return nullptr;
    if (rt::Window* window = rt::platform::windowOfWidget(view))
        return undoManagerForWindow(window);
    return managerOfScope(view);
}

void registerUndoManagerClass() {
    objc::ClassBuilder<NSUndoManager>("NSUndoManager", "NSObject")
        .method("canUndo", &NSUndoManager::canUndo)
        .method("canRedo", &NSUndoManager::canRedo)
        .method("undo", &NSUndoManager::undo)
        .method("redo", &NSUndoManager::redo)
        .method("removeAllActions", &NSUndoManager::removeAllActions);
    // The window answers its undo manager. The window class is another file's; the selector is
    // added here only while that class does not answer it itself.
    if (objc::Class* window = objc::lookUpClass("NSWindow")) {
        const objc::Sel selector = objc::NSSelectorFromString("undoManager");
        if (!window->instanceMethod(selector))
            objc::ClassBuilder<NSWindow>("NSWindow", "NSResponder")
                .method("undoManager",
                        [](NSWindow& w) -> objc::Id { return undoManagerForWindow(w.window()); });
    }
}

} // namespace appkit
