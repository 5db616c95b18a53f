#pragma once
// The widgets of the rich text view: the editor itself (a QTextEdit whose document is the text
// storage) and the frame of the scroll view around it. Typing, the platform input method
// (preedit and commit), selection, undo and drag and drop of text are the editor's own; this
// class adds the rich clipboard (RTF from our writer, HTML and plain text), pictures pasted or
// dropped while graphics are imported, the events the runtime's text area raises, and the
// replacement of the whole document without laying it out before it is shown.
//
// It also carries what the text tools need of the editor itself: a magnification that scales the
// painting (text and images) while the layout keeps the line breaks of factor 1.0, with mouse,
// drop and input-method positions mapped back into the unscaled layout; layers of extra
// selections (spelling underlines, find highlights) that are merged into the editor's one list;
// kill and yank; the actions of the bound keys (TextViewKeyBindings.h), in both layouts; and the
// points where typing, pasting and deleting reach the substitutions.

#include <QFrame>
#include <QTextEdit>

#include <QTextDocumentFragment>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QMimeData;
class QScrollBar;
class QTextDocument;
class QTimer;
class QVBoxLayout;

namespace appkit {

class SliceScheduler;
class VerticalLayout;
enum class KeyAction;
struct KeyBinding;

class TextViewWidget : public QTextEdit {
    Q_OBJECT
public:
    explicit TextViewWidget(QWidget* parent = nullptr);
    ~TextViewWidget() override;

    // Events for the runtime's control. Positions are in the editor widget's coordinates.
    // onKeyDown answers true to swallow the key; onMouseDown true to take the press (the editor
    // then does nothing with it, and the release goes to onMouseUp).
    // The key text is rt::platform::keyText's (the control characters of the editing keys).
    std::function<bool(const std::string& key)> onKeyDown;
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void(int x, int y)> onMouseUp;
    // Answers true when it showed a menu of its own; otherwise the editor's standard one shows.
    std::function<bool(int x, int y, int screenX, int screenY)> onContextMenu;
    // After the editor took a drop (it inserts what it can itself).
    std::function<void(const QMimeData& data, int x, int y, Qt::DropAction action)> onDrop;

    // Styled text: off, pastes and drops take the plain text only.
    bool isRichText() const { return acceptRichText(); }
    void setRichText(bool on) { setAcceptRichText(on); }
    // Pictures from the clipboard or a drop go into the text as images.
    bool importsGraphics() const { return importsGraphics_; }
    void setImportsGraphics(bool on) { importsGraphics_ = on; }
    // While the editor lacks the keyboard focus its selection steps back: a light highlight
    // behind the text, which keeps its own colours. Off, it keeps the full highlight.
    void setHidesSelectionWhenInactive(bool on);
    bool hidesSelectionWhenInactive() const { return hideInactiveSelection_; }
    // Whether a paint draws the selection stepped back now.
    bool dimsSelection() const { return !hasFocus() && hideInactiveSelection_; }
    // How a paint draws the selection now.
    QTextCharFormat selectionFormat() const;

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool on);
    bool allowsDocumentBackgroundColorChange() const { return allowsBackgroundChange_; }
    void setAllowsDocumentBackgroundColorChange(bool on) { allowsBackgroundChange_ = on; }

    // Puts a new document in place of the current one; the editor takes it over. The layout is
    // done in steps on the event loop, so even a very long text shows at once. The undo history
    // starts empty and the caret stands at the start. The extra selections go with the old
    // document, and documentReplaced tells the tools to let go of whatever else they hold of it
    // before it is deleted (on the event loop).
    void replaceDocument(QTextDocument* fresh);
    // Counts the documents the editor has shown: it moves on each replacement, so work scheduled
    // for one document can tell that it no longer stands.
    std::uint64_t documentGeneration() const { return documentGeneration_; }

    // A counter taken when the editor last gained the keyboard focus (0: never); the window's undo
    // manager follows the text view that had the focus last.
    std::uint64_t focusSerial() const { return focusSerial_; }

    // Magnification: 1.0 paints as laid out. Any other factor above 0 scales what is painted
    // (text and images) while the layout keeps the width, so the line breaks stay as at 1.0.
    // A factor that is not a finite number above 0 is ignored.
    double magnification() const { return magnification_; }
    void setMagnification(double factor);
    // Viewport coordinates <-> coordinates of the unscaled layout.
    QPointF documentPoint(const QPointF& viewportPoint) const;
    QRectF viewportRect(const QRectF& documentRect) const;
    // The cursor at the text position under a viewport point (magnification taken into account).
    QTextCursor cursorAtViewportPoint(const QPoint& viewportPoint) const;
    // The range [first, last] of positions whose text lies in the visible part of the viewport.
    std::pair<int, int> visiblePositionRange() const;

    // Vertical writing: columns that run top to bottom and follow each other from right to left,
    // laid out and drawn by a VerticalLayout of the editor's own over the same document. Editing,
    // the caret, selection, keys and the input method work as in horizontal mode. Switching keeps
    // the text, its formats and the selection, and brings the caret into view.
    bool isVertical() const { return vertical_ != nullptr; }
    void setVertical(bool on);
    VerticalLayout* verticalLayout() const { return vertical_; }

    // Extra selections come in layers (spelling, find, ...); the editor shows all of them, the
    // lower layer numbers first. Only selections of the current document are taken; the layers
    // are emptied whenever the document is replaced.
    void setExtraSelectionLayer(int layer, const QList<QTextEdit::ExtraSelection>& selections);
    QList<QTextEdit::ExtraSelection> extraSelectionLayer(int layer) const;

    // Kill and yank. Kill removes from the caret to the end of its paragraph (the paragraph break
    // itself when the caret stands at the end) and keeps it in the kill buffer, which all text
    // views share; kills in a row without a move in between add to the buffer. Yank inserts the
    // buffer at the caret, in place of the selection. Each is one undo step.
    void killToEndOfParagraph();
    void yank();
    static QTextDocumentFragment killBuffer();
    static void setKillBuffer(const QTextDocumentFragment& fragment);

    // Word completion: the words of the document that begin with the letters before the caret,
    // offered in a menu at the caret; the one chosen takes the place of those letters. Without
    // letters before the caret, or without a longer word, nothing is offered.
    void complete();
    static QStringList completionsOf(const QTextDocument* document, const QString& prefix);

    // Removes the selection as the delete key does; with smart delete on, one of the two blanks
    // that removing whole words leaves side by side goes too. One undo step.
    void deleteSelectionSmartly();
    // Cut with smart delete.
    void smartCut();

    // The actions of the bound keys (TextViewKeyBindings.h), in whichever layout is in use.
    // Whether a bound key goes to its action now; where it does not, the editor's own key
    // handling takes the key. A key reaches its action as a message along the responder chain,
    // from the editor's text view on.
    bool takesKeyAction(KeyBinding binding) const;
    // Moves the caret (one of the Move and Page actions); extend: the selection grows with it.
    void moveCaret(KeyAction move, bool extend);
    // The delete keys: a selection goes as deleteSelectionSmartly removes it, otherwise the
    // character before or after the caret; Backspace at a list item's start takes the item out
    // of its list instead (removeFromLists, one undo step).
    void deleteBackward();
    void deleteForward();

signals:
    // The editor shows a new document; the one before is still alive, and deleted later.
    void documentReplaced();
    void magnificationChanged(double factor);
    // The visible part of the text moved (scrolling, resizing, magnification, a new document).
    void visibleAreaChanged();
    // A key press inserted this text at the caret (after the editor took it).
    void textTyped(const QString& text);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void applyPalette();
    void dropExtraSelections();
    bool scaled() const { return magnification_ != 1.0; }
    QPointF unscaledEventPoint(const QPointF& viewportPoint) const;
    void adjustScaledScrollBars();
    // Range and steps of a scroll bar from 0, each set only when it changes.
    static void setBarSteps(QScrollBar* bar, int maximum, int page, int single);
    void ensureScaledCursorVisible();
    void showStandardContextMenu(const QPoint& viewportPoint, const QPoint& globalPoint);
    QObject* textControl() const;
    void watchLayout();
    void updateScaled(const QRectF& documentRect);
    void setScaledWiring(bool on);
    // The editor's own scroll bar handling, replaced by plainVisibilityRequest and
    // plainSizeChanged: a scroll bar repaints whenever its steps are set.
    void takePlainWiring();
    bool plainScrollBarsStale() const;
    // While scaled or vertical the editor paints and maps positions itself.
    bool ownPainting() const { return scaled() || vertical_; }
    // Sends the bound key's action along the responder chain; answers whether a responder took it.
    bool performKeyAction(KeyBinding binding);
    bool atListItemStart() const;
    // The editor's own handling of the key, as if it had been pressed.
    void passKeyToEditor(int key, Qt::KeyboardModifiers modifiers);
    // Vertical writing (TextViewWidgetVertical.cpp).
    void moveVerticalCaret(KeyAction move, bool extend);
    void verticalMousePress(QMouseEvent* event, bool word);
    void verticalMouseMove(QMouseEvent* event);
    void paintVertical(QPaintEvent* event);
    void adjustVerticalScrollBars();
    void ensureVerticalCaretVisible();
    void updateVerticalCaret();
    void updateVerticalSpan(double left, double right);
    void verticalCursorMoved();
    void updateVerticalViewSize();
    void verticalBlockResized(double oldLeft, double growth);
    // The point of the horizontal layout where the editor's own drop handling finds the position
    // under a viewport point of the vertical layout.
    QPointF verticalDropPoint(const QPointF& viewportPoint) const;

private slots:
    // The editor's text control reports in layout coordinates; while scaled they are mapped here.
    void scaledUpdateRequest(const QRectF& rect);
    void scaledVisibilityRequest(const QRectF& rect);
    void scaledSizeChanged();
    // The same reports unscaled and horizontal.
    void plainVisibilityRequest(const QRectF& rect);
    void plainSizeChanged();

private:
    double magnification_ = 1.0;
    VerticalLayout* vertical_ = nullptr;
    SliceScheduler* shapeSlices_ = nullptr;
    bool verticalDrag_ = false;
    bool paintingVertical_ = false;
    double pendingVerticalShift_ = 0;
    QRectF lastVerticalCaret_; // in layout coordinates
    bool verticalHadSelection_ = false;
    // The vertical layout's reports of what it changed: how many, and whether one came since
    // the event loop last went on.
    std::uint64_t verticalChanges_ = 0;
    bool verticalJustChanged_ = false;
    bool verticalTrailing_ = false; // the caret shows at the end of the column before its position
    QTimer* blink_ = nullptr;
    bool caretOn_ = true;
    std::map<int, QList<QTextEdit::ExtraSelection>> extraLayers_;
    const QTextDocument* layersDocument_ = nullptr; // the document the layers' cursors are of
    std::uint64_t documentGeneration_ = 0;
    int lastKillEnd_ = -1; // the caret position after the last kill, while no move followed
    bool killing_ = false;

    bool importsGraphics_ = false;
    bool hideInactiveSelection_ = false;
    bool drawsBackground_ = true;
    bool allowsBackgroundChange_ = false;
    bool mouseTaken_ = false; // the program took the last press: its release is the program's
    QColor background_;
    std::uint64_t focusSerial_ = 0;
};

// The scroll view's widget: the frame (border, background) that holds the editor.
class ScrollViewWidget : public QFrame {
    Q_OBJECT
public:
    explicit ScrollViewWidget(QWidget* parent = nullptr);
    TextViewWidget* textView() const { return textView_; }

    // The strips above the text, top to bottom in the order of their rank: the inspector bar,
    // the ruler, the find bar. The frame takes the strip over.
    enum StripRank { InspectorStrip = 0, RulerStrip = 1, FindStrip = 2 };
    void insertStrip(QWidget* strip, StripRank rank);

    void setHasBorder(bool on);
    bool hasBorder() const { return frameShape() != QFrame::NoFrame; }
    void setDrawsBackground(bool on);
    bool drawsBackground() const { return drawsBackground_; }

private:
    TextViewWidget* textView_;
    QVBoxLayout* layout_;
    bool drawsBackground_ = true;
};

} // namespace appkit
