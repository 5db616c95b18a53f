#pragma once
// The multi-line styled text area: the rich text view inside its scroll view. Its native handle
// is the scroll view (an NSScrollView) whose documentView is the text view (an NSTextView); the
// program reaches the document's files, PDF and printing through those.
//
// Positions and lengths are counted in characters (Unicode code points), as the program counts
// its texts; a character above U+FFFF counts one. The native text view counts UTF-16 code units.
// Lines are the lines of the plain text: a paragraph break or a line break ends one, wrapping at
// the window's edge does not (so counts do not change with the window's width or the zoom).

#include "platform/objc/Runtime.h"
#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/controls/Control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class MenuItem;

class TextArea : public Control {
public:
    explicit TextArea(std::optional<std::int64_t> index = std::nullopt);
    ~TextArea() override;

    // The scroll view (the same object for the control's whole life).
    objc::Id handle() const;

    // The whole text as plain text; setting it replaces the whole contents (in the whole text's
    // font, size and colour) and starts a new undo history.
    std::string text() const;
    // The text as it is shown, each list item with its marker and a tab ("7.\tItem"): what a
    // plain-text export holds. text() leaves the markers out, as the counts measure it.
    std::string textWithListMarkers() const;
    void setText(const std::string& text);

    // The selected text; setting it replaces the selection in the format of its first character
    // (from whichever end the selection was made), or inserts at the insertion point in the
    // typing format when nothing is selected. The insertion point then follows the new text.
    std::string selText() const;
    void setSelText(const std::string& text);
    // Setting the start places the insertion point there (nothing selected); the length then
    // extends the selection from the start. Both are held to the text.
    std::int64_t selStart() const;
    void setSelStart(std::int64_t start);
    std::int64_t selLength() const;
    void setSelLength(std::int64_t length);
    void selectAll();
    void cut();
    void copy();
    void paste();

    // The selection's formats. Reading gives the format of the selection's first character (of
    // the insertion point when nothing is selected); setting applies to the whole selection, or
    // to what is typed next at the insertion point. A size of 0 or less (or not a number) leaves
    // the size as it is: the text view shows no text of no size.
    std::string selTextFont() const;
    void setSelTextFont(const std::string& name);
    float selTextSize() const;
    void setSelTextSize(float size);
    Color selTextColor() const;
    void setSelTextColor(Color color);
    // No bold, no italic, no underline.
    void setSelPlain();
    // True when every character of the selection has the style (the insertion point's format
    // when nothing is selected); a toggle sets the style on all of it unless all of it has it.
    bool selBold() const;
    bool selItalic() const;
    bool selUnderline() const;
    void setSelBold(bool on);
    void setSelItalic(bool on);
    void setSelUnderline(bool on);
    void toggleSelBold();
    void toggleSelItalic();
    void toggleSelUnderline();

    // The whole text's font, size and colour: the values last given here (the design values
    // until then). Setting one applies it to all the text and to what is typed next.
    std::string textFont() const;
    void setTextFont(const std::string& name);
    float textSize() const;
    void setTextSize(float size);
    Color textColor() const;
    void setTextColor(Color color);

    Color backgroundColor() const;
    void setBackgroundColor(Color color);

    // Characters in the text.
    std::int64_t length() const;
    // A number that moves whenever the text changes (equal numbers: the same text), so a poll
    // can tell that nothing changed without looking at the text.
    std::uint64_t changeSerial() const;
    // The line, counted from 0, that holds the character at the position; a position past the
    // end gives the last line.
    std::int64_t lineNumAtCharPos(std::int64_t position) const;

    // Design values.
    bool styled() const;
    void setStyled(bool on); // off: only plain text goes in
    void setReadOnly(bool on);
    bool readOnly() const;
    void setHasBorder(bool on);
    void setHasVerticalScrollBar(bool on);
    void setHasHorizontalScrollBar(bool on);
    void setHideSelectionWhenInactive(bool on);
    void setAcceptTabs(bool on);  // Tab inserts a tab (else it moves the focus)
    void setTabStop(bool on);     // in the Tab-key focus chain
    void setTransparent(bool on); // no background of its own

    // Events. Positions are in the control's coordinates.
    std::function<void()> EnableMenuItems; // raised by the menu update while focused
    // Items added to the base show as a pop-up menu; a base left empty shows the editor's own
    // menu (cut, copy, paste, ...).
    ContextualMenu::Construct ConstructContextualMenu;
    ContextualMenu::Action ContextualMenuAction;
    std::function<void()> TextChange;
    // Raised after each change of the text or of its formatting, whatever made it: typing, an
    // input method's commit, paste, cut, delete, a drop, undo and redo, a format command. Not
    // raised while the whole contents are replaced (setText, a file read into the text view):
    // the new document starts unedited.
    std::function<void()> Edited;
    std::function<bool(const std::string& key)> KeyDown; // true: the key is swallowed
    std::function<void()> SelChange;
    std::function<bool(int x, int y)> MouseDown; // true: the press is the program's
    std::function<void(int x, int y)> MouseMove; // moves without a button held
    std::function<void(int x, int y)> MouseUp;   // after a press the program took
    // Raised after the editor took a drop of text or a picture (it inserts it itself). Dropped
    // files are no text: they travel on to the window, whose DropObject opens them.
    std::function<void()> DropObject;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
