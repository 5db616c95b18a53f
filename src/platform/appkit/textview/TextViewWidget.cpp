#include "platform/appkit/textview/TextViewWidget.h"

#include "platform/appkit/textview/ListEditing.h"
#include "platform/appkit/kernel/NSResponder.h"
#include "platform/appkit/text/SteppedLayout.h"
#include "platform/richtext/ListMarkerPainter.h"
#include "platform/richtext/RubyPainter.h"

#include "platform/appkit/textview/SpellChecker.h"
#include "platform/appkit/textview/TextSubstitutions.h"
#include "platform/appkit/textview/TextViewKeyBindings.h"
#include "platform/appkit/textview/TextViewPasteboard.h"
#include "platform/appkit/text/FlowLayoutChoice.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/controls/ControlSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <memory>
#include <utility>

namespace appkit {

namespace {

// A text this long is taller than any view: it will have a vertical scroll bar.
constexpr int kLongTextCharacters = 20000;

std::uint64_t nextFocusSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TextViewWidget::TextViewWidget(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    viewport()->setMouseTracking(true);
    background_ = palette().color(QPalette::Active, QPalette::Base);
    blink_ = new QTimer(this);
    blink_->setInterval(std::max(250, QApplication::cursorFlashTime() / 2));
    connect(blink_, &QTimer::timeout, this, [this] {
        caretOn_ = !caretOn_;
        if (vertical_)
            updateVerticalCaret();
        else if (scaled())
            updateScaled(QRectF(QTextEdit::cursorRect().translated(horizontalScrollBar()->value(),
                                                                   verticalScrollBar()->value())));
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!killing_) lastKillEnd_ = -1;
        if (!ownPainting()) return;
        caretOn_ = true;
        if (vertical_) {
            verticalTrailing_ = false;
            verticalCursorMoved();
        }
        else
            viewport()->update();
        QMetaObject::invokeMethod(this, &TextViewWidget::ensureScaledCursorVisible,
                                  Qt::QueuedConnection);
    });
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (ownPainting()) viewport()->update();
    });
    useFlowLayout(document());
    takePlainWiring();
    watchLayout();
    SteppedLayout::drive(document());
    SteppedLayout::guardCaret(this);
    layersDocument_ = document();
}

void TextViewWidget::watchLayout() {
    // The layout is done in steps: what becomes visible grows with it.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TextViewWidget::visibleAreaChanged, Qt::UniqueConnection);
    // A frame of its own that comes or goes switches the layout (FlowLayoutChoice); Qt's layout
    // is then laid out in slices as well.
    connect(document(), &QTextDocument::documentLayoutChanged, this, &TextViewWidget::watchLayout,
            Qt::UniqueConnection);
    SteppedLayout::driveUnlessHeld(document());
}

// The focus goes while the editor is still whole: QWidget's own destructor would otherwise send
// the last FocusOut to the watchers of a widget that is no longer a TextViewWidget.
TextViewWidget::~TextViewWidget() {
    if (hasFocus()) clearFocus();
}

void TextViewWidget::applyPalette() {
    QPalette p = palette();
    const QColor base = drawsBackground_ ? background_ : QColor(Qt::transparent);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, base);
    if (hideInactiveSelection_) {
        // The highlight of a selection without the keys: the active one, mostly the background.
        const QColor active = p.color(QPalette::Active, QPalette::Highlight);
        const auto mix = [](int highlight, int back) { return (highlight * 3 + back * 7) / 10; };
        const QColor light(mix(active.red(), background_.red()),
                           mix(active.green(), background_.green()),
                           mix(active.blue(), background_.blue()));
        p.setColor(QPalette::Inactive, QPalette::Highlight, light);
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Inactive, QPalette::Text));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(p);
    viewport()->setAutoFillBackground(drawsBackground_);
    viewport()->update();
}

QTextCharFormat TextViewWidget::selectionFormat() const {
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat format;
    format.setBackground(palette().brush(group, QPalette::Highlight));
    // Without a foreground the layouts draw the selected text in its own colours.
    if (!dimsSelection()) format.setForeground(palette().brush(group, QPalette::HighlightedText));
    return format;
}

void TextViewWidget::setHidesSelectionWhenInactive(bool on) {
    hideInactiveSelection_ = on;
    applyPalette();
}

void TextViewWidget::setBackgroundColor(const QColor& color) {
    background_ = color;
    applyPalette();
}

void TextViewWidget::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    applyPalette();
}

void TextViewWidget::replaceDocument(QTextDocument* fresh) {
    if (!fresh || fresh == document()) return;
    QTextDocument* old = document();
    // Nothing of the old document may outlive it here: the editor's extra selections hold
    // cursors of it, which the editor would compare with the next ones it is given.
    dropExtraSelections();
    lastKillEnd_ = -1;
    fresh->setParent(this);
    fresh->setUndoRedoEnabled(old->isUndoRedoEnabled());
    fresh->clearUndoRedoStacks();
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setModified(false);
    // The editor deletes the document it made itself; one given to it earlier is ours to delete.
    const bool ours = old->parent() == this;
    // setDocument hands the text to the layout, which lays it out in slices from the event loop
    // (SteppedLayout) while it is not paged; nothing here asks for the laid-out size, so nothing
    // waits for it. The old document is laid out no further from here on.
    const bool wasVertical = isVertical();
    if (wasVertical) setVertical(false);
    SteppedLayout::hold(old);
    // The view's width before the layout, and no layout until the editor has taken the document:
    // its first stretch is laid out once, at the width the view keeps (the layout choice and
    // setDocument would each start it afresh, the first at no width).
    fresh->setLayoutEnabled(false);
    // A long text will need the vertical scroll bar: shown before the layout starts, its width
    // is taken from the view at once, instead of the bar's appearing at the first size report
    // and starting the whole layout again at the narrower width.
    const bool barAhead = !scaled() && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          !verticalScrollBar()->isVisible() &&
                          fresh->characterCount() > kLongTextCharacters;
    if (barAhead) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fresh->setPageSize(old->pageSize());
    if (barAhead && lineWrapMode() == QTextEdit::WidgetWidth)
        fresh->setTextWidth(viewport()->width());
    useFlowLayout(fresh);
    setDocument(fresh);
    fresh->setLayoutEnabled(true);
    if (barAhead) setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SteppedLayout::drive(fresh);
    ++documentGeneration_;
    layersDocument_ = fresh;
    watchLayout();
    QTextCursor start(fresh);
    setTextCursor(start);
    lastKillEnd_ = -1;
    emit documentReplaced();
    if (ours) old->deleteLater();
    adjustScaledScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (wasVertical) setVertical(true);
    emit visibleAreaChanged();
}

void TextViewWidget::dropExtraSelections() {
    extraLayers_.clear();
    setExtraSelections({});
    if (scaled()) viewport()->update();
}

QMimeData* TextViewWidget::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) return QTextEdit::createMimeDataFromSelection();
    if (!acceptRichText()) return plainMimeDataForSelection(c);
    return mimeDataForRange(document(), c.selectionStart(), c.selectionEnd());
}

bool TextViewWidget::canInsertFromMimeData(const QMimeData* source) const {
    return !isReadOnly() && canInsertMimeData(source, acceptRichText(), importsGraphics_);
}

void TextViewWidget::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly()) return;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    const int from = c.selectionStart();
    const bool done = insertMimeData(c, source, acceptRichText(), importsGraphics_);
    if (done && TextSubstitutions::isOn(this, TextSubstitutions::SmartInsertDelete))
        fixBlanksAroundInsertion(c, from, c.position());
    c.endEditBlock();
    if (done) {
        setTextCursor(c);
        ensureCursorVisible();
    }
}

void TextViewWidget::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown && !isModifierKey(event->key()) && onKeyDown(rt::platform::keyText(*event))) {
        event->accept();
        return;
    }
    if (const KeyBinding binding = keyBindingOf(*event);
        takesKeyAction(binding) && performKeyAction(binding)) {
        event->accept();
        return;
    }
    // Whether the key changed the text (the revision number moves only while undo is on).
    bool changed = false;
    const QMetaObject::Connection watch =
        connect(document(), &QTextDocument::contentsChanged, this, [&changed] { changed = true; });
    QTextEdit::keyPressEvent(event);
    disconnect(watch);
    const QString text = event->text();
    if (!text.isEmpty() && changed &&
        (text.at(0) >= QLatin1Char(' ') || text == QLatin1String("\r") ||
         text == QLatin1String("\t")) &&
        text.at(0) != QChar(0x7f))
        emit textTyped(text);
}

bool TextViewWidget::event(QEvent* event) {
    // The bound keys that go to the text view's actions belong to it while it has the focus,
    // before any menu shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        takesKeyAction(keyBindingOf(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

bool TextViewWidget::takesKeyAction(KeyBinding binding) const {
    switch (binding.action) {
    case KeyAction::None:
        return false;
    case KeyAction::KillToEndOfParagraph:
    case KeyAction::Yank:
        return true;
    case KeyAction::Undo:
    case KeyAction::Redo:
        // The window's undo manager undoes in the text view: a large edit's undo does not wait
        // for the layout either.
        return !isReadOnly();
    case KeyAction::DeleteBackward:
        // At a list item's start it leaves the list (ListEditing.h).
        if (!isReadOnly() && atListItemStart()) return true;
        [[fallthrough]];
    case KeyAction::Cut:
    case KeyAction::DeleteForward:
        // The editor's own cut and delete keys do as these do, but for the blank that smart
        // delete takes along.
        return !isReadOnly() && textCursor().hasSelection() &&
               TextSubstitutions::isOn(this, TextSubstitutions::SmartInsertDelete);
    default:
        // The editor's own moves follow the horizontal lines.
        return vertical_ != nullptr;
    }
}

bool TextViewWidget::performKeyAction(KeyBinding binding) {
    auto* responder = dynamic_cast<NSResponder*>(objc::responderForWidget(this));
    return responder && responder->tryToPerform(selectorOf(binding), nullptr);
}

void TextViewWidget::passKeyToEditor(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QTextEdit::keyPressEvent(&press);
}

void TextViewWidget::moveCaret(KeyAction move, bool extend) {
    if (vertical_) return moveVerticalCaret(move, extend);
    // The editor's own moves, by the keys bound to them.
    static constexpr std::pair<KeyAction, int> keys[] = {
        {KeyAction::MoveUp, Qt::Key_Up},
        {KeyAction::MoveDown, Qt::Key_Down},
        {KeyAction::MoveLeft, Qt::Key_Left},
        {KeyAction::MoveRight, Qt::Key_Right},
        {KeyAction::MoveToLineStart, Qt::Key_Home},
        {KeyAction::MoveToLineEnd, Qt::Key_End},
        {KeyAction::PageUp, Qt::Key_PageUp},
        {KeyAction::PageDown, Qt::Key_PageDown},
    };
    for (const auto& [action, key] : keys)
        if (action == move)
            return passKeyToEditor(key, extend ? Qt::ShiftModifier : Qt::NoModifier);
}

bool TextViewWidget::atListItemStart() const {
    const QTextCursor c = textCursor();
    return !c.hasSelection() && c.atBlockStart() && c.currentList();
}

void TextViewWidget::deleteBackward() {
    if (isReadOnly()) return;
    if (textCursor().hasSelection()) return deleteSelectionSmartly();
    if (atListItemStart()) {
        QTextCursor c = textCursor();
        c.beginEditBlock();
        removeFromLists(c);
        c.endEditBlock();
        return;
    }
    passKeyToEditor(Qt::Key_Backspace, Qt::NoModifier);
}

void TextViewWidget::deleteForward() {
    if (isReadOnly()) return;
    if (textCursor().hasSelection()) return deleteSelectionSmartly();
    passKeyToEditor(Qt::Key_Delete, Qt::NoModifier);
}

namespace {

// The same mouse event at another position.
std::unique_ptr<QMouseEvent> movedMouseEvent(const QMouseEvent& event, const QPointF& position) {
    auto moved = std::make_unique<QMouseEvent>(event.type(), position, event.globalPosition(),
                                               event.button(), event.buttons(), event.modifiers(),
                                               event.pointingDevice());
    moved->setTimestamp(event.timestamp());
    return moved;
}

} // namespace

void TextViewWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    mouseTaken_ = onMouseDown && onMouseDown(at.x(), at.y());
    lastKillEnd_ = -1;
    if (mouseTaken_) {
        event->accept();
        return;
    }
    if (vertical_) return verticalMousePress(event, false);
    if (!scaled()) return QTextEdit::mousePressEvent(event);
    const auto moved = movedMouseEvent(*event, unscaledEventPoint(event->position()));
    QTextEdit::mousePressEvent(moved.get());
    event->setAccepted(moved->isAccepted());
}

void TextViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    mouseTaken_ = onMouseDown && onMouseDown(at.x(), at.y());
    if (mouseTaken_) {
        event->accept();
        return;
    }
    if (vertical_) return verticalMousePress(event, true);
    if (!scaled()) return QTextEdit::mouseDoubleClickEvent(event);
    const auto moved = movedMouseEvent(*event, unscaledEventPoint(event->position()));
    QTextEdit::mouseDoubleClickEvent(moved.get());
    event->setAccepted(moved->isAccepted());
}

void TextViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton && onMouseMove) {
        const QPoint at = viewport()->mapTo(this, event->position().toPoint());
        onMouseMove(at.x(), at.y());
    }
    if (mouseTaken_) {
        event->accept();
        return;
    }
    if (vertical_) return verticalMouseMove(event);
    if (!scaled()) return QTextEdit::mouseMoveEvent(event);
    const auto moved = movedMouseEvent(*event, unscaledEventPoint(event->position()));
    QTextEdit::mouseMoveEvent(moved.get());
    event->setAccepted(moved->isAccepted());
}

void TextViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (mouseTaken_) {
        mouseTaken_ = false;
        const QPoint at = viewport()->mapTo(this, event->position().toPoint());
        if (onMouseUp) onMouseUp(at.x(), at.y());
        event->accept();
        return;
    }
    if (vertical_) {
        verticalDrag_ = false;
        event->accept();
        return;
    }
    if (!scaled()) return QTextEdit::mouseReleaseEvent(event);
    const auto moved = movedMouseEvent(*event, unscaledEventPoint(event->position()));
    QTextEdit::mouseReleaseEvent(moved.get());
    event->setAccepted(moved->isAccepted());
}

void TextViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->pos());
    if (onContextMenu &&
        onContextMenu(at.x(), at.y(), event->globalPos().x(), event->globalPos().y())) {
        event->accept();
        return;
    }
    showStandardContextMenu(event->pos(), event->globalPos());
    event->accept();
}

void TextViewWidget::showStandardContextMenu(const QPoint& viewportPoint,
                                             const QPoint& globalPoint) {
    const QPointF docPoint = documentPoint(viewportPoint);
    QMenu* menu = createStandardContextMenu(docPoint.toPoint());
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (SpellChecker* checker = SpellChecker::find(this); checker && checker->isEnabled()) {
        const int position = vertical_
                                 ? vertical_->hitTest(docPoint)
                                 : document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
        if (position >= 0) checker->addSuggestions(menu, position);
    }
    menu->popup(globalPoint);
}

void TextViewWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!ownPainting()) return QTextEdit::dragMoveEvent(event);
    const QPointF at =
        vertical_ ? verticalDropPoint(event->position()) : unscaledEventPoint(event->position());
    QDragMoveEvent moved(at.toPoint(), event->possibleActions(), event->mimeData(),
                         event->buttons(), event->modifiers());
    QTextEdit::dragMoveEvent(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

void TextViewWidget::dropEvent(QDropEvent* event) {
    if (!ownPainting()) {
        QTextEdit::dropEvent(event);
    } else {
        const QPointF at = vertical_ ? verticalDropPoint(event->position())
                                     : unscaledEventPoint(event->position());
        QDropEvent moved(at, event->possibleActions(), event->mimeData(), event->buttons(),
                         event->modifiers());
        QTextEdit::dropEvent(&moved);
        event->setDropAction(moved.dropAction());
        event->setAccepted(moved.isAccepted());
    }
    if (!event->isAccepted() || !onDrop || !event->mimeData()) return;
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    onDrop(*event->mimeData(), at.x(), at.y(), event->dropAction());
}

void TextViewWidget::focusInEvent(QFocusEvent* event) {
    focusSerial_ = nextFocusSerial();
    QTextEdit::focusInEvent(event);
    if (ownPainting()) {
        caretOn_ = true;
        if (QApplication::cursorFlashTime() > 0) blink_->start(); // 0: no blinking
        viewport()->update();
    }
}

void TextViewWidget::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    blink_->stop();
    if (ownPainting()) viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Magnification. The layout keeps the viewport's width whatever the factor, so its line breaks
// are those of 1.0. Painting scales the layout by the factor; the scroll bars count scaled
// pixels; every position that comes from the screen is divided back into the layout.

QPointF TextViewWidget::documentPoint(const QPointF& p) const {
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return (p + scroll) / magnification_;
}

QRectF TextViewWidget::viewportRect(const QRectF& r) const {
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(r.topLeft() * magnification_ - scroll, r.size() * magnification_);
}

QPointF TextViewWidget::unscaledEventPoint(const QPointF& p) const {
    // The editor adds the scroll offset to event positions itself.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return documentPoint(p) - scroll;
}

QTextCursor TextViewWidget::cursorAtViewportPoint(const QPoint& p) const {
    const int position =
        vertical_ ? vertical_->hitTest(documentPoint(p))
                  : document()->documentLayout()->hitTest(documentPoint(p), Qt::FuzzyHit);
    QTextCursor c(document());
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    return c;
}

std::pair<int, int> TextViewWidget::visiblePositionRange() const {
    if (vertical_) {
        const double left = documentPoint(QPointF(0, 0)).x();
        const double right = documentPoint(QPointF(viewport()->width(), 0)).x();
        return vertical_->positionRange(left, right);
    }
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QPointF top = documentPoint(QPointF(0, 0));
    const QPointF bottom = documentPoint(QPointF(viewport()->width(), viewport()->height()));
    const int end = document()->characterCount() - 1;
    // Above the first line (in the document's margin) the hit test answers past the part laid
    // out while the layout is under way; the first line stands for the top.
    const qreal firstLine = layout->blockBoundingRect(document()->begin()).top();
    int first = layout->hitTest(QPointF(0, std::max(top.y(), firstLine)), Qt::FuzzyHit);
    int last = layout->hitTest(QPointF(bottom.x(), bottom.y()), Qt::FuzzyHit);
    first = std::clamp(first, 0, end);
    last = std::clamp(last < 0 ? end : last, first, end);
    return {first, last};
}

QObject* TextViewWidget::textControl() const {
    for (QObject* child : children())
        if (child->inherits("QWidgetTextControl")) return child;
    return nullptr;
}

void TextViewWidget::setScaledWiring(bool on) {
    QObject* control = textControl();
    if (!control) return;
    // The editor's own handling of these three reports assumes an unscaled view; while scaled the
    // mapped handlers of this class take their place.
    if (on) {
        disconnect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(_q_repaintContents(QRectF)));
        disconnect(control, SIGNAL(visibilityRequest(QRectF)), this,
                   SLOT(plainVisibilityRequest(QRectF)));
        disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(plainSizeChanged()));
        connect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(scaledUpdateRequest(QRectF)),
                Qt::UniqueConnection);
        connect(control, SIGNAL(visibilityRequest(QRectF)), this,
                SLOT(scaledVisibilityRequest(QRectF)), Qt::UniqueConnection);
        connect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(scaledSizeChanged()),
                Qt::UniqueConnection);
    } else {
        disconnect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(scaledUpdateRequest(QRectF)));
        disconnect(control, SIGNAL(visibilityRequest(QRectF)), this,
                   SLOT(scaledVisibilityRequest(QRectF)));
        disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(scaledSizeChanged()));
        connect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(_q_repaintContents(QRectF)),
                Qt::UniqueConnection);
        connect(control, SIGNAL(visibilityRequest(QRectF)), this,
                SLOT(plainVisibilityRequest(QRectF)), Qt::UniqueConnection);
        connect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(plainSizeChanged()),
                Qt::UniqueConnection);
    }
}

void TextViewWidget::takePlainWiring() {
    QObject* control = textControl();
    if (!control) return;
    disconnect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(_q_ensureVisible(QRectF)));
    disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), this, SLOT(_q_adjustScrollbars()));
    setScaledWiring(false);
}

bool TextViewWidget::plainScrollBarsStale() const {
    const QSize port = viewport()->size();
    const QSize content = document()->documentLayout()->documentSize().toSize();
    auto fits = [](const QScrollBar* bar, int length, int page) {
        return bar->minimum() == 0 && bar->maximum() == std::max(0, length - page) &&
               bar->pageStep() == page;
    };
    return !fits(horizontalScrollBar(), content.width(), port.width()) ||
           !fits(verticalScrollBar(), content.height(), port.height());
}

void TextViewWidget::plainSizeChanged() {
    if (plainScrollBarsStale())
        QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection);
}

void TextViewWidget::plainVisibilityRequest(const QRectF& rect) {
    // As the editor's own handler, but where that one sets the scroll ranges again (whenever the
    // caret lies below or right of a shown bar's maximum: with the horizontal bar shown, at
    // every key), they are set only if they no longer fit.
    const QRect r = rect.toRect();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if ((v->isVisible() && v->maximum() < r.bottom()) ||
        (h->isVisible() && h->maximum() < r.right()))
        plainSizeChanged();
    const int width = viewport()->width();
    const int height = viewport()->height();
    const bool rtl = isRightToLeft();
    const int x = rtl ? h->maximum() - h->value() : h->value();
    if (r.x() < x)
        h->setValue(rtl ? h->maximum() - r.x() : r.x());
    else if (r.x() + r.width() > x + width)
        h->setValue(rtl ? h->maximum() - (r.x() + r.width() - width) : r.x() + r.width() - width);
    if (r.y() < v->value())
        v->setValue(r.y());
    else if (r.y() + r.height() > v->value() + height)
        v->setValue(r.y() + r.height() - height);
}

void TextViewWidget::setMagnification(double factor) {
    if (!std::isfinite(factor) || factor <= 0 || factor == magnification_) return;
    const QPointF topLeft = documentPoint(QPointF(0, 0));
    const bool wasScaled = scaled();
    magnification_ = factor;
    if (scaled() != wasScaled && !vertical_) setScaledWiring(scaled());
    if (vertical_) {
        updateVerticalViewSize();
        adjustVerticalScrollBars();
        if (hasFocus() && QApplication::cursorFlashTime() > 0) blink_->start();
        horizontalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.x() * factor)));
        verticalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.y() * factor)));
        ensureVerticalCaretVisible();
        viewport()->update();
        emit magnificationChanged(factor);
        emit visibleAreaChanged();
        return;
    }
    if (scaled()) {
        adjustScaledScrollBars();
        if (hasFocus() && QApplication::cursorFlashTime() > 0) blink_->start();
    } else {
        blink_->stop();
        // The editor's own scroll bar ranges again.
        QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection);
    }
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.x() * factor)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.y() * factor)));
    viewport()->update();
    emit magnificationChanged(factor);
    emit visibleAreaChanged();
}

void TextViewWidget::adjustScaledScrollBars() {
    if (vertical_) return adjustVerticalScrollBars();
    if (!scaled()) return;
    const QSizeF size = SteppedLayout::sizeSoFar(document());
    const QSize port = viewport()->size();
    auto range = [](double content, int page) {
        return static_cast<int>(std::clamp(std::ceil(content) - page, 0.0, INT_MAX / 2.0));
    };
    setBarSteps(verticalScrollBar(), range(size.height() * magnification_, port.height()),
                port.height(), std::max(1, static_cast<int>(fontMetrics().height() * magnification_)));
    setBarSteps(horizontalScrollBar(), range(size.width() * magnification_, port.width()),
                port.width(), std::max(1, static_cast<int>(20 * magnification_)));
}

void TextViewWidget::setBarSteps(QScrollBar* bar, int maximum, int page, int single) {
    // Each of these repaints the bar even when it sets what the bar has.
    bar->setRange(0, maximum);
    if (bar->pageStep() != page) bar->setPageStep(page);
    if (bar->singleStep() != single) bar->setSingleStep(single);
}

void TextViewWidget::updateScaled(const QRectF& documentRect) {
    // Held to the viewport in floating point first: the text control asks for huge rectangles
    // ("everything") that do not fit an integer rectangle once scaled.
    const QRectF r = viewportRect(documentRect).adjusted(-2, -2, 2, 2) & QRectF(viewport()->rect());
    if (!r.isEmpty()) viewport()->update(r.toAlignedRect());
}

void TextViewWidget::scaledUpdateRequest(const QRectF& rect) {
    // The text control's caret blinks in a rectangle a few pixels wide: only the vertical caret
    // needs painting then.
    if (vertical_ && !rect.isEmpty() && rect.width() <= 8 && rect.height() <= 200) {
        updateVerticalCaret();
    } else if (vertical_ && !rect.isEmpty() && rect.height() < 1e6) {
        // A change the text control reports in the lines about the caret (the input method's
        // pre-edit text, for one, reaches the vertical layout only so); it reports them as wide
        // as can be, and only their height tells them from a request for everything. An edit of
        // the text reaches the vertical layout too (before this report or after it), which
        // repaints the columns it changed: the caret's paragraph is repainted only when the
        // vertical layout reported nothing.
        if (!verticalJustChanged_)
            QMetaObject::invokeMethod(
                this,
                [this, before = verticalChanges_] {
                    if (!vertical_ || verticalChanges_ != before) return;
                    const auto [left, right] = vertical_->paragraphSpan(textCursor().position());
                    updateVerticalSpan(left, right);
                },
                Qt::QueuedConnection);
    } else if (rect.isEmpty() || vertical_)
        viewport()->update();
    else
        updateScaled(rect);
}

void TextViewWidget::scaledVisibilityRequest(const QRectF& rect) {
    if (vertical_) return ensureVerticalCaretVisible();
    if (rect.isEmpty()) return;
    const QRectF r = viewportRect(rect);
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const int height = viewport()->height();
    const int width = viewport()->width();
    if (r.top() < 0)
        v->setValue(v->value() + static_cast<int>(std::floor(r.top())));
    else if (r.bottom() > height)
        v->setValue(v->value() + static_cast<int>(std::ceil(r.bottom() - height)));
    if (r.left() < 0)
        h->setValue(h->value() + static_cast<int>(std::floor(r.left())));
    else if (r.right() > width)
        h->setValue(h->value() + static_cast<int>(std::ceil(r.right() - width)));
}

void TextViewWidget::scaledSizeChanged() {
    adjustScaledScrollBars();
}

void TextViewWidget::ensureScaledCursorVisible() {
    if (vertical_) return ensureVerticalCaretVisible();
    if (!scaled()) return;
    const QRectF caret =
        QRectF(QTextEdit::cursorRect())
            .translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    scaledVisibilityRequest(caret);
}

void TextViewWidget::paintEvent(QPaintEvent* event) {
    if (vertical_) return paintVertical(event);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The editor's own paint would draw a stepped-back selection in one colour over the text's
    // own colours; the paint below gives it a background only.
    if (!scaled() && (!dimsSelection() || !textCursor().hasSelection())) {
        QTextEdit::paintEvent(event);
        QPainter p(viewport());
        p.translate(-scroll);
        const QRectF clip = QRectF(event->rect()).translated(scroll);
        richtext::paintOwnListMarkers(p, *document(), clip, palette());
        richtext::paintRubies(p, *document(), clip, palette());
        return;
    }
    QPainter p(viewport());
    p.translate(-scroll);
    p.scale(magnification_, magnification_);
    const QRectF clip = QRectF(QRectF(event->rect()).translated(scroll).topLeft() / magnification_,
                               QSizeF(event->rect().size()) / magnification_);
    p.setClipRect(clip.adjusted(-1, -1, 1, 1));

    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette = palette();
    const QTextCursor cursor = textCursor();
    if (hasFocus() && caretOn_ &&
        (!isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard)))
        ctx.cursorPosition = cursor.position();
    for (const QTextEdit::ExtraSelection& extra : extraSelections())
        ctx.selections.append({extra.cursor, extra.format});
    if (cursor.hasSelection()) ctx.selections.append({cursor, selectionFormat()});
    document()->documentLayout()->draw(&p, ctx);
    richtext::paintOwnListMarkers(p, *document(), clip, palette());
    richtext::paintRubies(p, *document(), clip, palette());
}

void TextViewWidget::resizeEvent(QResizeEvent* event) {
    if (vertical_) {
        // The horizontal layout keeps its width: a new one would lay the whole text out again
        // in the background for nothing. Switching back sets the width of the view then.
        QAbstractScrollArea::resizeEvent(event);
        updateVerticalViewSize();
        adjustVerticalScrollBars();
    } else if (!scaled()) {
        QTextEdit::resizeEvent(event);
    } else {
        // The editor's own resize handling sets the scroll ranges of an unscaled view, which
        // would show and hide the scroll bars against the scaled ranges without end. The one
        // thing it does that matters here is the layout width, kept as at 1.0.
        QAbstractScrollArea::resizeEvent(event);
        if (lineWrapMode() == QTextEdit::WidgetWidth) document()->setTextWidth(viewport()->width());
        adjustScaledScrollBars();
    }
    emit visibleAreaChanged();
}

void TextViewWidget::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    adjustScaledScrollBars();
    emit visibleAreaChanged();
}

void TextViewWidget::scrollContentsBy(int dx, int dy) {
    QTextEdit::scrollContentsBy(dx, dy);
    emit visibleAreaChanged();
}

QVariant TextViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    QVariant value = QTextEdit::inputMethodQuery(query);
    if (vertical_ && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)) {
        // The candidate window stands beside the caret, which lies across the column.
        const QTextCursor c = textCursor();
        const int position = query == Qt::ImCursorRectangle ? c.position() : c.anchor();
        return viewportRect(vertical_->caretRect(position, verticalTrailing_)).toAlignedRect();
    }
    if (!scaled() || (query != Qt::ImCursorRectangle && query != Qt::ImAnchorRectangle))
        return value;
    // The editor answers in unscaled layout coordinates less the scroll offset.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF r = value.toRectF().translated(scroll);
    return viewportRect(r).toRect();
}

// ---------------------------------------------------------------------------------------------
// Extra selection layers

void TextViewWidget::setExtraSelectionLayer(int layer,
                                            const QList<QTextEdit::ExtraSelection>& selections) {
    // Layers made for a document the editor no longer shows are worthless, and their cursors
    // must not reach the editor.
    if (layersDocument_ != document()) {
        extraLayers_.clear();
        layersDocument_ = document();
    }
    QList<QTextEdit::ExtraSelection> own;
    for (const QTextEdit::ExtraSelection& s : selections)
        if (s.cursor.document() == document()) own.append(s);
    if (own.isEmpty())
        extraLayers_.erase(layer);
    else
        extraLayers_[layer] = own;
    QList<QTextEdit::ExtraSelection> all;
    for (const auto& [rank, list] : extraLayers_)
        all += list;
    setExtraSelections(all);
    if (ownPainting()) viewport()->update();
}

QList<QTextEdit::ExtraSelection> TextViewWidget::extraSelectionLayer(int layer) const {
    if (layersDocument_ != document()) return {};
    const auto it = extraLayers_.find(layer);
    return it == extraLayers_.end() ? QList<QTextEdit::ExtraSelection>() : it->second;
}

// ---------------------------------------------------------------------------------------------
// Kill and yank

namespace {

QTextDocumentFragment& sharedKillBuffer() {
    static QTextDocumentFragment buffer;
    return buffer;
}

} // namespace

QTextDocumentFragment TextViewWidget::killBuffer() {
    return sharedKillBuffer();
}

void TextViewWidget::setKillBuffer(const QTextDocumentFragment& fragment) {
    sharedKillBuffer() = fragment;
}

void TextViewWidget::killToEndOfParagraph() {
    if (isReadOnly()) return;
    QTextCursor c = textCursor();
    const bool append = !c.hasSelection() && lastKillEnd_ == c.position();
    if (!c.hasSelection()) {
        if (c.atBlockEnd())
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        else
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    if (!c.hasSelection()) return;
    const QTextDocumentFragment piece(c);
    if (append && !sharedKillBuffer().isEmpty()) {
        QTextDocument joined;
        QTextCursor j(&joined);
        j.insertFragment(sharedKillBuffer());
        j.insertFragment(piece);
        sharedKillBuffer() = QTextDocumentFragment(&joined);
    } else {
        sharedKillBuffer() = piece;
    }
    killing_ = true;
    c.beginEditBlock();
    c.removeSelectedText();
    c.endEditBlock();
    setTextCursor(c);
    killing_ = false;
    lastKillEnd_ = c.position();
}

void TextViewWidget::yank() {
    if (isReadOnly() || sharedKillBuffer().isEmpty()) return;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.insertFragment(sharedKillBuffer());
    c.endEditBlock();
    setTextCursor(c);
    lastKillEnd_ = -1;
}

namespace {
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
// The most words a completion menu offers.
constexpr int kMostCompletions = 20;
} // namespace

QStringList TextViewWidget::completionsOf(const QTextDocument* document, const QString& prefix) {
    QStringList found;
    if (prefix.isEmpty()) return found;
    QSet<QString> seen;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
            if (at > 0 && isWordCharacter(text[at - 1])) continue; // inside a word
            qsizetype end = at + prefix.size();
            while (end < text.size() && isWordCharacter(text[end]))
                ++end;
            if (end == at + prefix.size()) continue; // the prefix alone
            const QString word = text.mid(at, end - at);
            if (!seen.contains(word)) {
                seen.insert(word);
                found << word;
            }
        }
    }
    found.sort(Qt::CaseInsensitive);
    if (found.size() > kMostCompletions) found.resize(kMostCompletions);
    return found;
}

void TextViewWidget::complete() {
    if (isReadOnly()) return;
    QTextCursor c = textCursor();
    if (c.hasSelection()) return;
    const QString text = c.block().text();
    const int end = c.positionInBlock();
    int start = end;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    const QString prefix = text.mid(start, end - start);
    const QStringList words = completionsOf(document(), prefix);
    if (words.isEmpty()) {
        QApplication::beep();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int from = c.position() - prefix.size();
    const int to = c.position();
    for (const QString& word : words)
        menu->addAction(word, this, [this, from, to, word] {
            QTextCursor replace(document());
            replace.setPosition(from);
            replace.setPosition(to, QTextCursor::KeepAnchor);
            replace.insertText(word);
            setTextCursor(replace);
        });
    const QRect caret = inputMethodQuery(Qt::ImCursorRectangle).toRect();
    menu->popup(mapToGlobal(caret.bottomLeft()));
}

void TextViewWidget::deleteSelectionSmartly() {
    if (isReadOnly()) return;
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    c.beginEditBlock();
    if (TextSubstitutions::isOn(this, TextSubstitutions::SmartInsertDelete))
        expandForSmartDelete(c);
    c.removeSelectedText();
    c.endEditBlock();
    setTextCursor(c);
}

void TextViewWidget::smartCut() {
    if (isReadOnly() || !textCursor().hasSelection()) return;
    copy();
    deleteSelectionSmartly();
}

// ---------------------------------------------------------------------------------------------

ScrollViewWidget::ScrollViewWidget(QWidget* parent)
    : QFrame(parent), textView_(new TextViewWidget(this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(textView_, 1);
    setFocusProxy(textView_);
    setFrameShape(QFrame::NoFrame);
}

void ScrollViewWidget::insertStrip(QWidget* strip, StripRank rank) {
    const char* key = "velmarinStripRank";
    strip->setProperty(key, static_cast<int>(rank));
    int index = 0;
    for (; index < layout_->count(); ++index) {
        QWidget* w = layout_->itemAt(index)->widget();
        if (!w || w == textView_) break;
        if (w->property(key).toInt() > static_cast<int>(rank)) break;
    }
    layout_->insertWidget(index, strip);
}

void ScrollViewWidget::setHasBorder(bool on) {
    setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
}

void ScrollViewWidget::setDrawsBackground(bool on) {
    drawsBackground_ = on;
    setAutoFillBackground(on);
    setAttribute(Qt::WA_TranslucentBackground, !on);
    update();
}

} // namespace appkit
