#pragma once
// The rich text view: the native object over the text area's editor. It reads and writes RTF and
// RTFD, gives the RTF of a range and PDF data of the document, prints, and answers the standard
// edit actions along the responder chain while its editor has the keyboard focus. The selectors
// of its tools — inspector bar and ruler, find bar and panel, spelling and substitutions, kill
// and yank, the text panels — are bound in NSTextViewTools.cpp.
//
// Ranges. The message runtime has no range value, so a range travels as a text in the form
// Foundation writes ranges: "{location, length}" (for example "{0, 42}"), in UTF-16 code units
// of `string`, the text as it is shown. makeRangeText and parseRangeText convert.

#include "platform/appkit/kernel/NSResponder.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace appkit {

class TextViewWidget;

struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

std::string makeRangeText(TextRange range);
// nullopt unless the text is "{location, length}" with two integers that are not negative.
std::optional<TextRange> parseRangeText(const std::string& text);

class NSTextView : public NSResponder {
public:
    static objc::Class* classObject();
    // A new text view object (count 1) over the editor; it becomes the editor's responder.
    static NSTextView* create(TextViewWidget* widget);

    NSTextView() = default;

    // nullptr once the editor is gone; every message then does nothing.
    TextViewWidget* widget() const;

    // The file at the path (an RTFD package folder, else an RTF file) replaces the whole text;
    // answers NO and leaves the text as it was when it cannot be read.
    bool readRTFDFromFile(const std::string& path);
    // Writes the whole text as an RTFD package at the path. Always atomic: the old package is
    // replaced only by a complete new one, whatever the flag says.
    bool writeRTFDToFile(const std::string& path, bool atomically);
    // The RTF of the range (pictures embedded) as an NSData; nil for a range outside the text.
    objc::Id RTFFromRange(const std::string& range);

    // Origin 0,0; the visible width and the height of the laid-out text (at least the visible
    // height), in points.
    objc::NSRect bounds() const;
    // PDF data of the document on the pages of the shared page set-up (Printing.h): real text
    // with its fonts embedded. An empty rectangle gives data of length 0.
    objc::Id dataWithPDFInsideRect(objc::NSRect rect);
    // Shows the print panel over the window and prints the document when it is confirmed.
    void print(objc::Id sender);

    std::string string() const; // the plain text, as rt::TextArea::text gives it
    std::string selectedRange() const;
    // Selects the range, held to the text.
    void setSelectedRange(const std::string& range);

    bool isRichText() const;
    void setRichText(bool on);
    bool importsGraphics() const;
    void setImportsGraphics(bool on);
    bool allowsUndo() const;
    void setAllowsUndo(bool on);
    bool drawsBackground() const;
    void setDrawsBackground(bool on);
    objc::Id backgroundColor() const;
    void setBackgroundColor(objc::Id color);
    bool allowsDocumentBackgroundColorChange() const;
    void setAllowsDocumentBackgroundColorChange(bool on);
    // 0: horizontal lines; 1: vertical columns from right to left (TextViewWidget::setVertical).
    // Any other value is ignored.
    std::int64_t layoutOrientation() const;
    void setLayoutOrientation(std::int64_t orientation);
    // The delegate is kept and answered; it holds no reference.
    objc::Id delegate() const { return delegate_; }
    void setDelegate(objc::Id delegate) { delegate_ = delegate; }
    // The window's undo manager (NSUndoManager.h).
    objc::Id undoManager() const;

    // Standard actions.
    void cut(objc::Id sender);
    void copy(objc::Id sender);
    void paste(objc::Id sender);
    void selectAll(objc::Id sender);
    void deleteSelection(objc::Id sender); // delete:
    void undo(objc::Id sender);
    void redo(objc::Id sender);
    // Whether the item's action can be carried out now (an NSMenuItem, or any object with an
    // action); YES for actions the text view has no opinion on.
    bool validateMenuItem(objc::Id item) const;

private:
    QPointer<TextViewWidget> widget_;
    objc::Id delegate_ = nullptr;
};

// The print panel: on screen the platform's print dialog; a test sets its own presenter, which
// answers whether to print (it may point the printer at a file). While the runtime's dialog
// scripting is on, the default presenter shows nothing and answers false.
using PrintPanelPresenter = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setPrintPanelPresenter(PrintPanelPresenter presenter); // empty: the default again

// Registers the text view's classes (NSTextView, NSScrollView, NSScroller, NSUndoManager, NSData,
// NSColor) with the message runtime; safe to call more than once.
void registerTextViewClasses();
// The selectors of the text view's tools (NSTextViewTools.cpp); called by the above.
void registerTextViewToolSelectors();

} // namespace appkit
