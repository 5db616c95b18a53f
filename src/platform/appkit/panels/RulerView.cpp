/*
 * Draws a ruler over a text view, lets its markers be dragged, and copies and pastes paragraph and
 * character formats. Positions are kept in document units and converted to ruler pixels through
 * xOfTextOffset and back through textOffsetOfX, which account for margin, scrolling and
 * magnification. The view's signals go to refresh, which repaints only if something on show has
 * moved. A press chooses the marker, moves change only the drawing, and the release writes the
 * result into the selected paragraphs through applyDrag. The copied formats live in two statics
 * shared by all views.
 */
#include "platform/appkit/panels/RulerView.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TextLengths.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

namespace appkit {

namespace {

constexpr int kHeight = 24;
// How far from an indent marker, in pixels to either side, a press still takes it; the triangles
// are drawn just as wide.
constexpr double kGrab = 5.0;

// One slot for the whole application, empty until the first copy. It is returned by reference, so
// copying assigns through it.
std::optional<QTextBlockFormat>& copiedRuler() {
    static std::optional<QTextBlockFormat> ruler;
    return ruler;
}

std::optional<QTextCharFormat>& copiedFont() {
    static std::optional<QTextCharFormat> font;
    return font;
}

// Applies the block format to every paragraph of the selection as one undo step.
void mergeIntoSelectedBlocks(TextViewWidget* view, const QTextBlockFormat& format) {
    if (!view || view->isReadOnly()) return;
    QTextCursor c = view->textCursor();
    c.beginEditBlock();
    // Only the properties set in the format are written, and the paragraphs keep the rest. With
    // nothing selected this is the caret's paragraph.
    c.mergeBlockFormat(format);
    c.endEditBlock();
}

} // namespace

// Returns the ruler already in the frame, or makes one and hands it over hidden, so that it does
// not appear together with the frame. A view outside a scroll view frame has no ruler.
RulerView* RulerView::of(TextViewWidget* view) {
    if (!view) return nullptr;
    if (RulerView* ruler = find(view)) return ruler;
    auto* frame = qobject_cast<ScrollViewWidget*>(view->parentWidget());
    if (!frame) return nullptr;
    auto* ruler = new RulerView(view);
    ruler->hide();
    frame->insertStrip(ruler, ScrollViewWidget::RulerStrip);
    return ruler;
}

RulerView* RulerView::find(const TextViewWidget* view) {
    if (!view || !view->parentWidget()) return nullptr;
    return view->parentWidget()->findChild<RulerView*>(QString(), Qt::FindDirectChildrenOnly);
}

// Each signal that can move a marker or the scale leads to refresh. Only horizontal scrolling is
// connected by its scroll bar, as the ruler measures along that axis.
RulerView::RulerView(TextViewWidget* view) : view_(view) {
    setObjectName(QStringLiteral("velmarin-ruler"));
    setFixedHeight(kHeight);
    setMouseTracking(false);
    auto repaint = [this] { refresh(); };
    connect(view, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(view, &QTextEdit::textChanged, this, repaint);
    connect(view, &TextViewWidget::magnificationChanged, this, repaint);
    connect(view, &TextViewWidget::visibleAreaChanged, this, repaint);
    connect(view, &TextViewWidget::documentReplaced, this, [this] {
        // A marker being dragged was one of the replaced document's paragraphs: the drag ends.
        dragging_ = NoMarker;
        dragTab_ = -1;
        dragOff_ = false;
        update();
    });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(view, &QObject::destroyed, this, &QObject::deleteLater);
}

QSize RulerView::sizeHint() const {
    return {200, kHeight};
}

// The x of the text's left edge in the ruler's own pixels. The viewport's corner is taken to the
// common parent and then made relative to the ruler, so both must lie inside the same frame. With
// the corner at 10, a margin of 4, magnification 2 and a scroll of 30 this gives 10 + 8 - 30 =
// -12: the edge is scrolled out to the left.
double RulerView::textLeftInView() const {
    const QPoint port = view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)) - pos();
    const double margin = view_->document()->documentMargin();
    return port.x() + margin * view_->magnification() - view_->horizontalScrollBar()->value();
}

double RulerView::textWidth() const {
    const QTextDocument* doc = view_->document();
    double width = doc->textWidth();
    // A document without a set width reports a value that is not positive; the viewport's width
    // stands in. The result is never below 0, so the right end of the scale does not fall left of
    // its start.
    if (width <= 0) width = view_->viewport()->width();
    return std::max(0.0, width - 2 * doc->documentMargin());
}

double RulerView::xOfTextOffset(double offset) const {
    return textLeftInView() + offset * view_->magnification();
}

// The inverse of xOfTextOffset: with the text edge at 20 and magnification 2, offset 50 lies at x
// = 120, and x = 120 gives 50 again.
double RulerView::textOffsetOfX(double x) const {
    return (x - textLeftInView()) / view_->magnification();
}

// The left margin and the indent levels add up: margin 10 with two levels of 40 puts the marker at
// offset 90. Like the other markers it follows the caret's paragraph, even when several are
// selected.
double RulerView::leftIndentX() const {
    const QTextBlockFormat f = view_->textCursor().blockFormat();
    return xOfTextOffset(f.leftMargin() + f.indent() * view_->document()->indentWidth());
}

double RulerView::firstLineIndentX() const {
    const QTextBlockFormat f = view_->textCursor().blockFormat();
    // The first line is counted from the left indent. A negative text indent puts its marker left
    // of the lower one, a hanging indent.
    return xOfTextOffset(f.leftMargin() + f.indent() * view_->document()->indentWidth() +
                         f.textIndent());
}

double RulerView::rightIndentX() const {
    const QTextBlockFormat f = view_->textCursor().blockFormat();
    return xOfTextOffset(textWidth() - f.rightMargin());
}

// Keeps the order of the paragraph's tab list, since mousePressEvent stores an index into this
// result and applyDrag uses it on the list itself.
QList<double> RulerView::tabStopXs() const {
    QList<double> xs;
    for (const QTextOption::Tab& tab : view_->textCursor().blockFormat().tabPositions())
        xs << xOfTextOffset(tab.position);
    return xs;
}

// Everything from the document and view that the drawing depends on. What paintEvent newly takes
// from them has to be added here too, or refresh will miss its changes.
RulerView::Shown RulerView::shownNow() const {
    return {xOfTextOffset(0),  xOfTextOffset(textWidth()), view_->magnification(),
            firstLineIndentX(), leftIndentX(),             rightIndentX(),
            tabStopXs()};
}

void RulerView::refresh() {
    // A key, the caret's move or a scroll mostly leaves the paragraph's markers and the scale
    // where they were.
    if (!isVisible()) return; // shown again, it paints anyway
    // Before the first painting painted_ holds nothing to compare with, so hasPainted_ forces the
    // update.
    if (!hasPainted_ || shownNow() != painted_) update();
}

void RulerView::paintEvent(QPaintEvent*) {
    // Recorded at each painting, whatever caused it, so refresh compares with what is really on
    // screen.
    painted_ = shownNow();
    hasPainted_ = true;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    const double left = xOfTextOffset(0);
    const double right = xOfTextOffset(textWidth());
    p.fillRect(QRectF(left, 2, right - left, height() - 10), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);

    // The scale: a tick every quarter centimetre, a number every centimetre (fewer when small).
    const double unit = richtext::LengthScale::current().fromPoints(kPointsPerCentimetre) *
                        view_->magnification();
    // Keeps the numbers from crowding: a centimetre of 28 pixels gets a number each time, one of
    // 20 pixels every second time and one of 10 every fifth.
    const int labelEvery = unit < 14 ? 5 : (unit < 22 ? 2 : 1);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(pal.color(QPalette::WindowText));
    // Starts at the first quarter in sight instead of at the text's beginning. With the left edge
    // at -100 and 40 pixels to the centimetre, a quarter is 10 pixels and counting begins at 10.
    // Quarters before the text edge are skipped by the loop's lower bound of 0.
    const int firstQuarter = static_cast<int>(std::floor(-left / (unit / 4)));
    const int lastQuarter = static_cast<int>(std::ceil((width() - left) / (unit / 4)));
    for (int q = std::max(firstQuarter, 0); q <= lastQuarter; ++q) {
        const double x = left + q * unit / 4;
        // The half pixel of slack keeps a tick that falls on the right edge from being lost to
        // rounding.
        if (x > right + 0.5) break;
        const bool whole = q % 4 == 0;
        // Whole centimetres get the longest tick, halves a middle one and quarters the shortest.
        const double tick = whole ? 7 : (q % 2 == 0 ? 4 : 2);
        p.drawLine(QPointF(x, height() - 9), QPointF(x, height() - 9 - tick));
        if (whole && (q / 4) % labelEvery == 0 && q > 0)
            p.drawText(QRectF(x - 12, 1, 24, 11), Qt::AlignCenter, QString::number(q / 4));
    }

    // The markers: first-line indent above, left and right indent below, tab stops as L-marks.
    const QColor marker(60, 60, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(marker);
    auto down = [&](double x) { // pointing down, at the top
        QPainterPath path;
        path.moveTo(x - 5, 2);
        path.lineTo(x + 5, 2);
        path.lineTo(x, 8);
        path.closeSubpath();
        p.drawPath(path);
    };
    auto up = [&](double x) { // pointing up, at the bottom
        QPainterPath path;
        path.moveTo(x - 5, height() - 2);
        path.lineTo(x + 5, height() - 2);
        path.lineTo(x, height() - 8);
        path.closeSubpath();
        p.drawPath(path);
    };
    // A dragged marker is drawn at the pointer's place and the others from the paragraph, whose
    // format does not change before the release. While the left indent moves, the first-line
    // marker so stays put, just as applyDrag will leave it.
    const double firstX = dragging_ == FirstLineIndent ? dragX_ : firstLineIndentX();
    const double leftX = dragging_ == LeftIndent ? dragX_ : leftIndentX();
    const double rightX = dragging_ == RightIndent ? dragX_ : rightIndentX();
    down(firstX);
    up(leftX);
    up(rightX);
    p.setPen(QPen(marker, 2));
    const QList<double> tabs = tabStopXs();
    for (int i = 0; i < tabs.size(); ++i) {
        // The dragged tab stop is left out at its old place and drawn below at the new one, unless
        // it has been pulled off the ruler. A new one has index -1 and matches none here.
        if (dragging_ == TabStop && i == dragTab_) continue;
        const double x = tabs[i];
        p.drawLine(QPointF(x, height() - 10), QPointF(x, height() - 3));
        p.drawLine(QPointF(x, height() - 3), QPointF(x + 5, height() - 3));
    }
    if (dragging_ == TabStop && !dragOff_) {
        p.drawLine(QPointF(dragX_, height() - 10), QPointF(dragX_, height() - 3));
        p.drawLine(QPointF(dragX_, height() - 3), QPointF(dragX_ + 5, height() - 3));
    }
}

// Decides what is dragged. The upper half of the ruler takes the first-line indent and the lower
// half the left and right indents, so markers standing above each other can be told apart. If left
// and right coincide, the left one wins. Tab stops are tried after the indents, in either half.
void RulerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || view_->isReadOnly()) return;
    const double x = event->position().x();
    const double y = event->position().y();
    dragging_ = NoMarker;
    dragTab_ = -1;
    dragOff_ = false;
    const bool top = y < height() / 2.0;
    if (top && std::abs(x - firstLineIndentX()) <= kGrab) {
        dragging_ = FirstLineIndent;
    } else if (!top && std::abs(x - leftIndentX()) <= kGrab) {
        dragging_ = LeftIndent;
    } else if (!top && std::abs(x - rightIndentX()) <= kGrab) {
        dragging_ = RightIndent;
    } else {
        const QList<double> tabs = tabStopXs();
        for (int i = 0; i < tabs.size(); ++i)
            if (x >= tabs[i] - 2 && x <= tabs[i] + 6) {
                dragging_ = TabStop;
                dragTab_ = i;
                break;
            }
        if (dragging_ == NoMarker && x >= xOfTextOffset(0) && x <= xOfTextOffset(textWidth())) {
            dragging_ = TabStop; // a new tab stop where the scale was clicked
            dragTab_ = -1;
        }
    }
    // The marker keeps its distance to the pointer while it is dragged.
    switch (dragging_) {
    case FirstLineIndent:
        // With a marker at 100 pressed at 103, grab_ is 3, and moving the pointer to 150 puts the
        // marker at 147. Without it the marker would jump under the pointer at the press.
        grab_ = x - firstLineIndentX();
        break;
    case LeftIndent:
        grab_ = x - leftIndentX();
        break;
    case RightIndent:
        grab_ = x - rightIndentX();
        break;
    case TabStop:
        grab_ = dragTab_ >= 0 ? x - tabStopXs()[dragTab_] : 0;
        break;
    case NoMarker:
        grab_ = 0;
        break;
    }
    dragX_ = x - grab_;
    update();
}

void RulerView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ == NoMarker) return;
    // Held within the text's width. std::clamp needs its lower bound not above the upper one,
    // which textWidth provides by never being negative.
    dragX_ =
        std::clamp(event->position().x() - grab_, xOfTextOffset(0), xOfTextOffset(textWidth()));
    // More than 10 pixels above or below the ruler pulls a tab stop off. Indents cannot be
    // removed, so for them the height of the pointer does not matter.
    dragOff_ = dragging_ == TabStop &&
               (event->position().y() < -10 || event->position().y() > height() + 10);
    update();
}

// Takes the position and the pulled-off state from the release itself, not from the last move. A
// press and release on a free place of the scale, without any move, so sets a tab stop there.
void RulerView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ == NoMarker) return;
    const bool off = dragging_ == TabStop &&
                     (event->position().y() < -10 || event->position().y() > height() + 10);
    // Must come before the reset below, since applyDrag reads dragging_ and dragTab_ to know what
    // to change.
    applyDrag(
        std::clamp(event->position().x() - grab_, xOfTextOffset(0), xOfTextOffset(textWidth())),
        off);
    dragging_ = NoMarker;
    dragTab_ = -1;
    dragOff_ = false;
    update();
}

// Turns the final position into a change of the one property, or the two for a left indent, that
// the marker stands for. The starting values come from the caret's paragraph, and the outcome is
// merged into all selected ones.
void RulerView::applyDrag(double x, bool remove) {
    const QTextBlockFormat current = view_->textCursor().blockFormat();
    const double levels = current.indent() * view_->document()->indentWidth();
    // Snaps to half units and not below 0: 33.3 becomes 66.6, then 67, then 33.5.
    const double offset = std::max(0.0, std::round(textOffsetOfX(x) * 2) / 2);
    QTextBlockFormat change;
    switch (dragging_) {
    case LeftIndent: {
        // The first line keeps its place: its indent is counted from the left indent.
        const double first = current.leftMargin() + current.textIndent();
        const double left = std::max(0.0, offset - levels);
        // With margin 20 and text indent 10 the first line starts at 30. Dragging the left indent
        // to 50, with no levels, sets the margin to 50 and the text indent to -20, so the line
        // still starts at 30.
        change.setLeftMargin(left);
        change.setTextIndent(first - left);
        break;
    }
    case FirstLineIndent:
        // What remains after the levels and the margin: offset 20 with a margin of 50 gives -30, a
        // hanging indent.
        change.setTextIndent(offset - levels - current.leftMargin());
        break;
    case RightIndent:
        // Measured from the other side: in a text 492 wide, offset 400 leaves a right margin of
        // 92.
        change.setRightMargin(std::max(0.0, textWidth() - offset));
        break;
    case TabStop: {
        QList<QTextOption::Tab> tabs = current.tabPositions();
        // Moving a stop is removing it and adding it at the new offset; a new stop has index -1
        // and only adds. Pulled off, it is not added again.
        if (dragTab_ >= 0 && dragTab_ < tabs.size()) tabs.removeAt(dragTab_);
        if (!remove) tabs.append(QTextOption::Tab(offset, QTextOption::LeftTab));
        std::sort(tabs.begin(), tabs.end(),
                  [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
                      return a.position < b.position;
                  });
        // Merging replaces the tab list as a whole, so every selected paragraph ends up with the
        // list of the caret's paragraph plus this change.
        change.setTabPositions(tabs);
        break;
    }
    case NoMarker:
        return;
    }
    mergeIntoSelectedBlocks(view_, change);
}

// ---------------------------------------------------------------------------------------------

void copyRulerOf(TextViewWidget* view) {
    if (!view) return;
    const QTextBlockFormat b = view->textCursor().blockFormat();
    // Built anew with just the values of a ruler, so a paste leaves the target's indent levels and
    // list membership alone. They are set even when 0 or empty, so a paste also takes away margins
    // and tab stops that the source lacks.
    QTextBlockFormat ruler;
    ruler.setAlignment(b.alignment());
    ruler.setLeftMargin(b.leftMargin());
    ruler.setRightMargin(b.rightMargin());
    ruler.setTextIndent(b.textIndent());
    ruler.setTopMargin(b.topMargin());
    ruler.setBottomMargin(b.bottomMargin());
    ruler.setTabPositions(b.tabPositions());
    // The number means a percentage or a length depending on the type, so the two are copied
    // together.
    ruler.setLineHeight(b.lineHeight(), b.lineHeightType());
    copiedRuler() = ruler;
}

void pasteRulerInto(TextViewWidget* view) {
    if (!copiedRuler()) return;
    mergeIntoSelectedBlocks(view, *copiedRuler());
}

// Takes the format that typing at the caret would use, not a blend of the selection, and copies
// listed properties one by one.
void copyFontOf(TextViewWidget* view) {
    if (!view) return;
    QTextCharFormat f = view->currentCharFormat();
    QTextCharFormat font;
    // The character format without what is not a style: links, pictures, tool tips.
    for (int property :
         {int(QTextFormat::FontStyleName),
          int(QTextFormat::FontPointSize), int(QTextFormat::FontPixelSize),
          int(QTextFormat::FontWeight), int(QTextFormat::FontItalic),
          int(QTextFormat::FontUnderline), int(QTextFormat::TextUnderlineStyle),
          int(QTextFormat::FontStrikeOut), int(QTextFormat::FontOverline),
          int(QTextFormat::FontLetterSpacing), int(QTextFormat::FontWordSpacing),
          int(QTextFormat::FontCapitalization), int(QTextFormat::TextVerticalAlignment),
          int(QTextFormat::ForegroundBrush), int(QTextFormat::BackgroundBrush),
          int(QTextFormat::TextUnderlineColor), int(QTextFormat::TextOutline)})
        if (f.hasProperty(property)) font.setProperty(property, f.property(property));
    // The families with their key, and the name of the font they stand in for.
    if (f.hasProperty(QTextFormat::FontFamilies))
        richtext::setFontFamilies(font, f.fontFamilies().toStringList());
    if (f.hasProperty(richtext::kOriginalFontFamily))
        font.setProperty(richtext::kOriginalFontFamily, f.property(richtext::kOriginalFontFamily));
    // Properties left out reset to the default on paste.
    if (!font.hasProperty(QTextFormat::FontWeight)) font.setFontWeight(QFont::Normal);
    // Merging writes only what a format holds, so upright text has to say so: without this value,
    // pasting it over italic text would leave that italic.
    if (!font.hasProperty(QTextFormat::FontItalic)) font.setFontItalic(false);
    if (!font.hasProperty(QTextFormat::TextUnderlineStyle)) font.setFontUnderline(false);
    if (!font.hasProperty(QTextFormat::FontStrikeOut)) font.setFontStrikeOut(false);
    copiedFont() = font;
}

// With a selection the copied format is merged into its characters; without one it becomes the
// format of what is typed next and the text stays as it is. Properties that the copy does not hold
// keep their value in the target.
void pasteFontInto(TextViewWidget* view) {
    if (!view || view->isReadOnly() || !copiedFont()) return;
    QTextCursor c = view->textCursor();
    if (c.hasSelection()) {
        editDeferringLayout(view, c.selectionStart(), c.selectionEnd(), [&] {
            c.beginEditBlock();
            c.mergeCharFormat(*copiedFont());
            c.endEditBlock();
        });
    } else {
        view->mergeCurrentCharFormat(*copiedFont());
    }
}

// Becomes true with the first copyRulerOf and stays so, since later copies replace the value and
// nothing clears it. The same holds for hasCopiedFont and copyFontOf.
bool hasCopiedRuler() {
    return copiedRuler().has_value();
}

bool hasCopiedFont() {
    return copiedFont().has_value();
}

} // namespace appkit
