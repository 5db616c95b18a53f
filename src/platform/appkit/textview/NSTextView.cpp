/*
 * Puts an Objective-C style text view object in front of a TextViewWidget, which holds the
 * document and does the editing. Callers reach the methods through selectors registered by
 * registerTextViewClasses, and classObject runs that registration before the first instance is
 * created. Ranges cross this boundary as text such as "{3, 5}", counted in plain-text indices, and
 * are converted to document positions before a cursor or the RTF writer sees them. Reading, RTF,
 * PDF and print calls hand the widget's document to the richtext and vertical printing helpers. A
 * view may have no widget, so the methods test for one and otherwise answer an empty value or do
 * nothing.
 */
#include "platform/appkit/textview/NSTextView.h"

#include "platform/appkit/kernel/NSColor.h"
#include "platform/appkit/kernel/NSData.h"
#include "platform/appkit/windows/NSScrollView.h"
#include "platform/appkit/kernel/NSUndoManager.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/appkit/textview/TextViewKeyBindings.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/richtext/TableChain.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/windows/ProgressDialog.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <charconv>
#include <memory>

namespace appkit {

namespace {

// One slot for the whole process, handed out by reference so that setPrintPanelPresenter can
// assign to it. While it is empty, print falls back to showPrintDialog.
PrintPanelPresenter& printPresenter() {
    static PrintPanelPresenter p;
    return p;
}

// With a dialog script enabled, no modal dialog opens and the answer is the same as a cancel, so
// print stops before anything is painted.
bool showPrintDialog(QPrinter& printer, QWidget* parent) {
    if (rt::DialogScript::enabled()) return false;
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("プリント"));
    return dialog.exec() == QDialog::Accepted;
}

// A range counts the text as it is shown and as `string` gives it: the joints between the parts
// of a long table (TableChain.h) are no characters of it, although each is one position of the
// document. These convert between the two.
std::int64_t textLength(const TextViewWidget* view) {
    // characterCount includes the end mark of the last block, which is no text, hence the 1 taken
    // off. With a count of 11 and two joints the length is 11 - 1 - 2 = 8.
    if (!view) return 0;
    const QTextDocument* doc = view->document();
    return doc->characterCount() - 1 - richtext::tableJointPositions(doc).size();
}

// The index is narrowed to int, so it must already lie within 0 and textLength. Both callers check
// or clamp their range before they come here.
int documentPosition(const TextViewWidget* view, std::int64_t index) {
    return richtext::positionOfPlainIndex(view->document(), static_cast<int>(index));
}

// The way back from documentPosition, used to report the selection.
std::int64_t textIndex(const TextViewWidget* view, int position) {
    return richtext::plainIndexOf(view->document(), position);
}

// Never returns, so callers may dereference their optional range right after the check that leads
// here.
[[noreturn]] void badRange(const char* method, const std::string& text) {
    throw objc::ArgumentError(std::string("-[NSTextView ") + method +
                              "]: expected a range \"{location, length}\", got \"" + text + "\"");
}

// The pages of the shared page set-up, as a page size that keeps its orientation, and margins.
std::pair<QPageSize, QMarginsF> pageOfSharedPrinter() {
    // fullRect already has the orientation applied: an A4 sheet set to landscape gives 297 x 210
    // mm. A page size built from it therefore carries the orientation without a separate flag.
    const QPageLayout layout = sharedPrinter().pageLayout();
    const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
    return {QPageSize(full, QPageSize::Millimeter), layout.margins(QPageLayout::Millimeter)};
}

// The caret's moves, each also as the move that extends the selection, in either layout.
void registerCaretMoves() {
    // Eight moves, each plain and extending, make 16 selectors. Their names come from selectorOf,
    // the same description by move and extend that the key bindings use.
    objc::ClassBuilder<NSTextView> cls("NSTextView", "NSResponder");
    for (const KeyAction move : {KeyAction::MoveUp, KeyAction::MoveDown, KeyAction::MoveLeft,
                                 KeyAction::MoveRight, KeyAction::MoveToLineStart,
                                 KeyAction::MoveToLineEnd, KeyAction::PageUp, KeyAction::PageDown})
        for (const bool extend : {false, true})
            cls.method(selectorOf({move, extend}).name(), [move, extend](NSTextView& v, objc::Id) {
                // move and extend are captured by value because the handler is called long after
                // the loop variables are gone.
                if (v.widget()) v.widget()->moveCaret(move, extend);
            });
}

} // namespace

// Writes the form that parseRangeText reads back: location 3 and length 5 give "{3, 5}".
std::string makeRangeText(TextRange range) {
    std::string text = "{";
    text += std::to_string(range.location);
    text += ", ";
    text += std::to_string(range.length);
    text += '}';
    return text;
}

// Accepts blanks and tabs around the braces and numbers, and nothing else outside the pattern. " {
// 3 ,5 } " gives 3 and 5, while "{3}", "{-1, 2}" and "{3, 5}x" give nullopt. The sum of the two
// numbers is not checked here, so callers must bound it themselves before adding.
std::optional<TextRange> parseRangeText(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    auto skipBlanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    };
    // from_chars skips no leading blanks, so they are passed first. It also reports a number too
    // large for 64 bits as an error, which ends the parse instead of wrapping round.
    auto number = [&](std::int64_t& out) {
        skipBlanks();
        auto [next, ec] = std::from_chars(p, end, out);
        if (ec != std::errc() || out < 0) return false;
        p = next;
        skipBlanks();
        return true;
    };
    TextRange r;
    skipBlanks();
    // The test for the end comes first in each condition, so p is neither read nor advanced past
    // the last character.
    if (p == end || *p++ != '{') return std::nullopt;
    if (!number(r.location) || p == end || *p++ != ',') return std::nullopt;
    if (!number(r.length) || p == end || *p++ != '}') return std::nullopt;
    skipBlanks();
    if (p != end) return std::nullopt;
    return r;
}

// The static initializer registers the classes before the lookup and runs once; later calls return
// the stored class.
objc::Class* NSTextView::classObject() {
    static objc::Class* cls = [] {
        registerTextViewClasses();
        return objc::lookUpClass("NSTextView");
    }();
    return cls;
}

// The widget may be null. When there is one, the view is also attached to it as its responder.
NSTextView* NSTextView::create(TextViewWidget* widget) {
    auto* view = objc::createInstance<NSTextView>(classObject());
    view->widget_ = widget;
    if (widget) objc::attachResponder(widget, view);
    return view;
}

TextViewWidget* NSTextView::widget() const {
    return widget_.data();
}

bool NSTextView::readRTFDFromFile(const std::string& path) {
    TextViewWidget* view = widget();
    if (!view || path.empty()) return false;
    // Read into a document of its own, away from the editor's layout: the text is built without
    // being laid out as it grows, and a file that cannot be read leaves the text as it was.
    auto fresh = std::make_unique<QTextDocument>();
    // A new document starts with the application's default font; text in the file that names no
    // font should look as it does in the editor.
    fresh->setDefaultFont(view->document()->defaultFont());
    // Building the text would otherwise record undo steps for content the user never typed.
    fresh->setUndoRedoEnabled(false);
    if (!richtext::readRtfOrRtfd(QString::fromStdString(path), fresh.get())) return false;
    // Ownership leaves the unique_ptr here. On the failed read above it still owns the document
    // and deletes it.
    view->replaceDocument(fresh.release());
    return true;
}

bool NSTextView::writeRTFDToFile(const std::string& path, bool) {
    TextViewWidget* view = widget();
    if (!view || path.empty()) return false;
    return richtext::writeRtfdPackage(view->document(), QString::fromStdString(path)).ok;
}

// Malformed text throws, even when there is no widget; a well-formed range that reaches past the
// end answers null.
objc::Id NSTextView::RTFFromRange(const std::string& text) {
    const std::optional<TextRange> range = parseRangeText(text);
    if (!range) badRange("RTFFromRange:", text);
    TextViewWidget* view = widget();
    if (!view) return nullptr;
    const std::int64_t length = textLength(view);
    // Comparing with what is left after the location avoids adding two large numbers that could
    // overflow. The first test keeps the subtraction from going negative. For a text of 10, {8, 3}
    // fails because 3 > 2, while {10, 0} passes as an empty range at the end.
    if (range->location > length || range->length > length - range->location) return nullptr;
    richtext::RtfWriteOptions options;
    options.from = documentPosition(view, range->location);
    options.to = documentPosition(view, range->location + range->length);
    return NSData::create(richtext::writeRtf(view->document(), options))->autorelease();
}

// The height is the larger of document and viewport, so a short text still fills the visible area:
// a document 300 high in a viewport of 500 gives 500.
objc::NSRect NSTextView::bounds() const {
    TextViewWidget* view = widget();
    if (!view) return {};
    const QWidget* port = view->viewport();
    const double height = std::max<double>(view->document()->size().height(), port->height());
    return {0, 0, static_cast<double>(port->width()), height};
}

// The rectangle decides just whether there is anything to export; the pages come from the whole
// document and the shared page set-up.
objc::Id NSTextView::dataWithPDFInsideRect(objc::NSRect rect) {
    TextViewWidget* view = widget();
    // Made first, so that whatever this answers, a cancel is told only of this export.
    rt::ProgressDialog progress("PDFを書き出しています…", view);
    if (!view) return nullptr;
    // Written as a negated comparison so that NaN counts as empty too. An empty rectangle gives an
    // empty data object, unlike the null returned when no PDF comes back.
    if (!(rect.width > 0) || !(rect.height > 0)) return NSData::create({})->autorelease();
    const auto [page, margins] = pageOfSharedPrinter();
    const auto step = [&](double done) { return progress.step(done); };
    QByteArray pdf = view->isVertical()
                         ? verticalPdf(view->document(), page, margins, step)
                         : richtext::pdfFromDocument(view->document(), page, margins, step);
    if (pdf.isEmpty()) return nullptr;
    return NSData::create(std::move(pdf))->autorelease();
}

void NSTextView::print(objc::Id) {
    TextViewWidget* view = widget();
    if (!view) return;
    QPrinter& printer = sharedPrinter();
    QWidget* parent = view->window();
    // A presenter that has been set takes the place of the standard dialog. Either one works on
    // the shared printer itself, so its choices are in force for the painting below.
    const bool confirmed =
        printPresenter() ? printPresenter()(printer, parent) : showPrintDialog(printer, parent);
    if (!confirmed) return;
    // Created after the confirmation, so no progress is shown while the print panel is still open.
    rt::ProgressDialog progress("プリントしています…", parent);
    const auto step = [&](double done) {
        if (progress.step(done)) return true;
        printer.abort(); // nothing of a cancelled print goes to the printer
        return false;
    };
    if (view->isVertical())
        printVertically(view->document(), &printer, step);
    else
        richtext::paintDocumentPages(view->document(), &printer, step);
}

std::string NSTextView::string() const {
    TextViewWidget* view = widget();
    return view ? richtext::plainText(view->document()).toStdString() : std::string();
}

// Both ends are converted before subtracting, so a joint inside the selection is not counted.
// Positions 4 to 12 with one joint between them give {4, 7}, not {4, 8}.
std::string NSTextView::selectedRange() const {
    TextViewWidget* view = widget();
    if (!view) return makeRangeText({});
    const QTextCursor c = view->textCursor();
    const std::int64_t start = textIndex(view, c.selectionStart());
    return makeRangeText({start, textIndex(view, c.selectionEnd()) - start});
}

// Clamps where RTFFromRange: refuses: in a text of 10, {8, 5} selects 8 to 10 and {20, 3} puts the
// caret at 10. Malformed text still throws.
void NSTextView::setSelectedRange(const std::string& text) {
    const std::optional<TextRange> range = parseRangeText(text);
    if (!range) badRange("setSelectedRange:", text);
    TextViewWidget* view = widget();
    if (!view) return;
    const std::int64_t length = textLength(view);
    const std::int64_t from = std::min(range->location, length);
    // The length is capped before the addition, so the sum is at most twice the text length and
    // cannot overflow.
    const std::int64_t to = std::min(length, from + std::min(range->length, length));
    QTextCursor c = view->textCursor();
    // The first call moves anchor and caret together and the second moves the caret alone, which
    // leaves the caret at the end of the range.
    c.setPosition(documentPosition(view, from));
    c.setPosition(documentPosition(view, to), QTextCursor::KeepAnchor);
    // textCursor returned a copy, so the selection shows once the changed cursor is handed back.
    view->setTextCursor(c);
}

// This and the property accessors that follow pass straight through to the widget. Without one,
// the flags read as false and the setters do nothing.
bool NSTextView::isRichText() const {
    return widget() && widget()->isRichText();
}
void NSTextView::setRichText(bool on) {
    if (widget()) widget()->setRichText(on);
}
bool NSTextView::importsGraphics() const {
    return widget() && widget()->importsGraphics();
}
void NSTextView::setImportsGraphics(bool on) {
    if (widget()) widget()->setImportsGraphics(on);
}
bool NSTextView::allowsUndo() const {
    return widget() && widget()->isUndoRedoEnabled();
}
void NSTextView::setAllowsUndo(bool on) {
    if (widget()) widget()->setUndoRedoEnabled(on);
}
bool NSTextView::drawsBackground() const {
    return widget() && widget()->drawsBackground();
}
void NSTextView::setDrawsBackground(bool on) {
    if (widget()) widget()->setDrawsBackground(on);
}
objc::Id NSTextView::backgroundColor() const {
    if (!widget()) return nullptr;
    return NSColor::create(widget()->backgroundColor())->autorelease();
}
void NSTextView::setBackgroundColor(objc::Id color) {
    const QColor c = colorOf(color);
    // A color that converts to an invalid QColor leaves the background unchanged.
    if (widget() && c.isValid()) widget()->setBackgroundColor(c);
}
bool NSTextView::allowsDocumentBackgroundColorChange() const {
    return widget() && widget()->allowsDocumentBackgroundColorChange();
}
void NSTextView::setAllowsDocumentBackgroundColorChange(bool on) {
    if (widget()) widget()->setAllowsDocumentBackgroundColorChange(on);
}

objc::Id NSTextView::undoManager() const {
    return undoManagerForTextView(widget());
}

void NSTextView::cut(objc::Id) {
    if (widget()) widget()->smartCut();
}
void NSTextView::copy(objc::Id) {
    if (widget()) widget()->copy();
}
void NSTextView::paste(objc::Id) {
    if (widget()) widget()->paste();
}
void NSTextView::selectAll(objc::Id) {
    if (widget()) widget()->selectAll();
}
// Registered under the selector "delete:", a name C++ reserves. A read-only view is left
// untouched, the same condition validateMenuItem applies to the menu item.
void NSTextView::deleteSelection(objc::Id) {
    TextViewWidget* view = widget();
    if (!view || view->isReadOnly()) return;
    view->deleteSelectionSmartly();
}
void NSTextView::undo(objc::Id) {
    if (NSUndoManager* manager = undoManagerForTextView(widget())) manager->undo();
}
void NSTextView::redo(objc::Id) {
    if (NSUndoManager* manager = undoManagerForTextView(widget())) manager->redo();
}

// Decides by the name of the item's action. Items without an action method, and actions not listed
// here, stay enabled as long as the view has a widget.
bool NSTextView::validateMenuItem(objc::Id item) const {
    TextViewWidget* view = widget();
    if (!view) return false;
    static const objc::Sel actionSel = objc::NSSelectorFromString("action");
    if (!objc::respondsToSelector(item, actionSel)) return true;
    const std::string action = objc::send(item, actionSel).asSel().name();
    const bool editable = !view->isReadOnly();
    const bool selection = view->textCursor().hasSelection();
    if (action == "cut:" || action == "delete:") return editable && selection;
    if (action == "copy:") return selection;
    if (action == "paste:") return editable && view->canPaste();
    if (action == "selectAll:") return !view->document()->isEmpty();
    NSUndoManager* manager = undoManagerForTextView(view);
    // The manager can be null, in which case undo and redo are disabled.
    if (action == "undo:") return manager && manager->canUndo();
    if (action == "redo:") return manager && manager->canRedo();
    return true;
}

std::int64_t NSTextView::layoutOrientation() const {
    return widget_ && widget_->isVertical() ? 1 : 0;
}

// 0 is horizontal and 1 vertical, as layoutOrientation reports them; other values are ignored.
void NSTextView::setLayoutOrientation(std::int64_t orientation) {
    if (!widget_ || (orientation != 0 && orientation != 1)) return;
    widget_->setVertical(orientation == 1);
}

// Passing an empty presenter brings the standard dialog back.
void setPrintPanelPresenter(PrintPanelPresenter presenter) {
    printPresenter() = std::move(presenter);
}

void registerTextViewClasses() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call that comes back here during registration returns at
    // once.
    done = true;
    registerDataClass();
    registerColorClass();
    registerUndoManagerClass();
    registerScrollViewClasses();
    // The selector strings are what callers and validateMenuItem go by, so a renamed C++ method
    // must keep its string. The colons match the arguments a method takes.
    objc::ClassBuilder<NSTextView>("NSTextView", "NSResponder")
        .method("readRTFDFromFile:", &NSTextView::readRTFDFromFile)
        .method("writeRTFDToFile:atomically:", &NSTextView::writeRTFDToFile)
        .method("RTFFromRange:", &NSTextView::RTFFromRange)
        .method("bounds", &NSTextView::bounds)
        .method("dataWithPDFInsideRect:", &NSTextView::dataWithPDFInsideRect)
        .method("print:", &NSTextView::print)
        .method("string", &NSTextView::string)
        .method("selectedRange", &NSTextView::selectedRange)
        .method("setSelectedRange:", &NSTextView::setSelectedRange)
        .method("isRichText", &NSTextView::isRichText)
        .method("setRichText:", &NSTextView::setRichText)
        .method("importsGraphics", &NSTextView::importsGraphics)
        .method("setImportsGraphics:", &NSTextView::setImportsGraphics)
        .method("allowsUndo", &NSTextView::allowsUndo)
        .method("setAllowsUndo:", &NSTextView::setAllowsUndo)
        .method("drawsBackground", &NSTextView::drawsBackground)
        .method("setDrawsBackground:", &NSTextView::setDrawsBackground)
        .method("backgroundColor", &NSTextView::backgroundColor)
        .method("setBackgroundColor:", &NSTextView::setBackgroundColor)
        .method("allowsDocumentBackgroundColorChange",
                &NSTextView::allowsDocumentBackgroundColorChange)
        .method("setAllowsDocumentBackgroundColorChange:",
                &NSTextView::setAllowsDocumentBackgroundColorChange)
        .method("layoutOrientation", &NSTextView::layoutOrientation)
        .method("setLayoutOrientation:", &NSTextView::setLayoutOrientation)
        .method("delegate", &NSTextView::delegate)
        .method("setDelegate:", &NSTextView::setDelegate)
        .method("undoManager", &NSTextView::undoManager)
        .method("cut:", &NSTextView::cut)
        .method("copy:", &NSTextView::copy)
        .method("paste:", &NSTextView::paste)
        .method("selectAll:", &NSTextView::selectAll)
        .method("delete:", &NSTextView::deleteSelection)
        .method("undo:", &NSTextView::undo)
        .method("redo:", &NSTextView::redo)
        .method("validateMenuItem:", &NSTextView::validateMenuItem)
        .method("deleteBackward:",
                [](NSTextView& v, objc::Id) {
                    if (v.widget()) v.widget()->deleteBackward();
                })
        .method("deleteForward:", [](NSTextView& v, objc::Id) {
            if (v.widget()) v.widget()->deleteForward();
        });
    // Adds the caret moves to the same class name, after the main set of methods is in place.
    registerCaretMoves();
    registerTextViewToolSelectors();
}

} // namespace appkit
