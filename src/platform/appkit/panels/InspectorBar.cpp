/*
 * Builds a strip of format controls for one text view and keeps the two in step both ways. The
 * view's signals lead to reflectSelection, which reads the character and block format at the caret
 * and sets the controls without letting them answer back. A control used by hand calls an apply
 * method, which puts only the changed property into an otherwise empty format, merges it through a
 * cursor and calls reflectSelection again. Character changes share mergeCharFormat, while
 * paragraph changes edit the selected blocks themselves. The view must be set before construction,
 * as the constructor connects to it and fills the controls at its end.
 */
#include "platform/appkit/panels/InspectorBar.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/textview/ListEditing.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/TextSizeRange.h"
#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/richtext/RichTextProperties.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>

#include <cmath>

namespace appkit {

namespace {

// The multiples offered in the spacing box, where 1.0 is single spacing. reflectSelection picks
// the nearest of them, so a new value also changes what existing paragraphs are shown as.
constexpr double kSpacings[] = {1.0, 1.15, 1.5, 2.0, 2.5, 3.0};

// Draws an 18 by 18 icon in one of two ways: for a background, a black letter on a 16 by 16 square
// of the colour; for text, the letter in the colour with a 3 pixel bar of it underneath. An
// invalid colour becomes white for the background and black for the text.
QIcon swatch(const QString& letter, const QColor& color, bool background) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (background) p.fillRect(1, 1, 16, 16, color.isValid() ? color : QColor(Qt::white));
    p.setPen(background ? QColor(Qt::black) : (color.isValid() ? color : QColor(Qt::black)));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRect(0, 0, 18, 15), Qt::AlignCenter, letter);
    if (!background) p.fillRect(2, 15, 14, 3, color.isValid() ? color : QColor(Qt::black));
    return QIcon(pixmap);
}

// Four lines of text aligned as the button aligns paragraphs.
QIcon alignmentIcon(Qt::Alignment alignment) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    const int lengths[] = {14, 9, 14, 7};
    for (int i = 0; i < 4; ++i) {
        int length = lengths[i];
        // Justified text fills the lines except the last: 14, 14, 14 and 8 pixels instead of 14,
        // 9, 14 and 7.
        if (alignment == Qt::AlignJustify) length = i == 3 ? 8 : 14;
        int left = 2;
        // The lines lie between x = 2 and x = 16. The 9 pixel line starts at 2 + 5 / 2 = 4 when
        // centred (integer division) and at 16 - 9 = 7 when aligned right.
        if (alignment == Qt::AlignHCenter)
            left = 2 + (14 - length) / 2;
        else if (alignment == Qt::AlignRight)
            left = 16 - length;
        const int y = 3 + i * 4;
        p.drawLine(left, y, left + length, y);
    }
    return QIcon(pixmap);
}

// Turns the stored percentage into a multiple, so 150 gives 1.5. Fixed, minimum and other kinds of
// line height have no multiple and count as single spacing. It is the inverse of what
// applyLineSpacing stores.
double lineSpacingOf(const QTextBlockFormat& f) {
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() > 0)
        return f.lineHeight() / 100.0;
    return 1.0;
}

} // namespace

// Looks for an existing bar first, so repeated calls give the same one and a frame gets no second
// strip. The new bar has no parent until the frame takes it in, which is why the frame is checked
// before anything is allocated.
InspectorBar* InspectorBar::of(TextViewWidget* view) {
    if (!view) return nullptr;
    if (InspectorBar* bar = find(view)) return bar;
    auto* frame = qobject_cast<ScrollViewWidget*>(view->parentWidget());
    if (!frame) return nullptr;
    auto* bar = new InspectorBar(view);
    // Hidden explicitly before insertion: Qt shows a child along with its parent unless the child
    // was hidden by a call, so without this the strip could appear as soon as the frame does.
    bar->hide();
    frame->insertStrip(bar, ScrollViewWidget::InspectorStrip);
    return bar;
}

InspectorBar* InspectorBar::find(const TextViewWidget* view) {
    if (!view || !view->parentWidget()) return nullptr;
    // Only direct children of the view's parent count, so a bar nested deeper, in another frame
    // inside this one, is not mistaken for this view's. It also means the bar must stay a direct
    // child of the frame to be found again.
    return view->parentWidget()->findChild<InspectorBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Makes a checkable button that never takes the keyboard focus, so a click leaves the caret and
// typing in the text. The boxes need focus for their own input and give it back through
// returnFocusToText instead.
QToolButton* InspectorBar::toggle(const QString& text, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Creates the controls, lays them out, connects them and only then reads the first format, since
// reflectSelection touches every control, including the buttons made in the body.
InspectorBar::InspectorBar(TextViewWidget* view)
    : QWidget(nullptr), view_(view), family_(new QFontComboBox(this)), size_(new QComboBox(this)),
      color_(new QToolButton(this)), background_(new QToolButton(this)),
      alignment_(new QButtonGroup(this)), spacing_(new QComboBox(this)),
      list_(new QComboBox(this)) {
    setObjectName(QStringLiteral("velmarin-inspector-bar"));
    setAutoFillBackground(true);
    family_->setToolTip(QStringLiteral("フォント"));
    family_->setFocusPolicy(Qt::ClickFocus);
    size_->setEditable(true);
    size_->setToolTip(QStringLiteral("サイズ"));
    size_->setFocusPolicy(Qt::ClickFocus);
    for (int s : {9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 36, 48, 64, 72, 96})
        size_->addItem(QString::number(s));
    size_->setMinimumContentsLength(3);
    color_->setToolTip(QStringLiteral("文字の色"));
    color_->setAutoRaise(true);
    color_->setFocusPolicy(Qt::NoFocus);
    // This icon and the white one below match the initial values of shownColor_ and
    // shownBackground_. reflectSelection redraws a swatch only on a difference, so another
    // starting colour here would stay on screen while the text is plain black on white.
    color_->setIcon(swatch(QStringLiteral("A"), Qt::black, false));
    background_->setToolTip(QStringLiteral("背景の色"));
    background_->setAutoRaise(true);
    background_->setFocusPolicy(Qt::NoFocus);
    background_->setIcon(swatch(QStringLiteral("a"), Qt::white, true));
    bold_ = toggle(QStringLiteral("B"), QStringLiteral("太字"));
    QFont f = bold_->font();
    f.setBold(true);
    bold_->setFont(f);
    italic_ = toggle(QStringLiteral("I"), QStringLiteral("斜体"));
    f = italic_->font();
    f.setItalic(true);
    italic_->setFont(f);
    underline_ = toggle(QStringLiteral("U"), QStringLiteral("下線"));
    f = underline_->font();
    f.setUnderline(true);
    underline_->setFont(f);
    strike_ = toggle(QStringLiteral("S"), QStringLiteral("取り消し線"));
    f = strike_->font();
    f.setStrikeOut(true);
    strike_->setFont(f);
    const std::pair<Qt::Alignment, const char16_t*> alignments[] = {
        {Qt::AlignLeft, u"左揃え"},
        {Qt::AlignHCenter, u"中央揃え"},
        {Qt::AlignRight, u"右揃え"},
        {Qt::AlignJustify, u"両端揃え"}};
    alignment_->setExclusive(true);
    QList<QToolButton*> alignButtons;
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = toggle(QString(), QString::fromUtf16(alignments[i].second));
        b->setIcon(alignmentIcon(alignments[i].first));
        // The button's id is the alignment flag itself, so idClicked can be cast straight back and
        // reflectSelection can look a button up by the paragraph's alignment.
        alignment_->addButton(b, static_cast<int>(alignments[i].first));
        alignButtons << b;
    }
    spacing_->setToolTip(QStringLiteral("行間"));
    spacing_->setFocusPolicy(Qt::ClickFocus);
    // The label is for the eye and the item data holds the exact number: 2.0 reads "2.0" and 1.5
    // reads "1.50", while the code compares and applies only the data.
    for (double s : kSpacings)
        spacing_->addItem(QString::number(s, 'f', s == std::floor(s) ? 1 : 2), s);
    list_->setToolTip(QStringLiteral("リスト"));
    list_->setFocusPolicy(Qt::ClickFocus);
    // The items stand in the order of the ListStyle values, because reflectSelection uses the
    // value as the row. A new style needs both its enum value and its row in the same place.
    list_->addItem(QStringLiteral("リストなし"), NoList);
    list_->addItem(QStringLiteral("• 箇条書き"), BulletList);
    list_->addItem(QStringLiteral("1. 番号付き"), NumberedList);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addWidget(family_);
    layout->addWidget(size_);
    layout->addSpacing(6);
    layout->addWidget(color_);
    layout->addWidget(background_);
    layout->addSpacing(6);
    for (QToolButton* b : {bold_, italic_, underline_, strike_})
        layout->addWidget(b);
    layout->addSpacing(6);
    for (QToolButton* b : alignButtons)
        layout->addWidget(b);
    layout->addSpacing(6);
    layout->addWidget(spacing_);
    layout->addWidget(list_);
    layout->addStretch(1);

    // currentFontChanged is also emitted when code changes the box, so it is guarded by
    // reflecting_: showing the caret's font must not write that font into the text. Handing back
    // the focus hangs on activated, which comes only from the user's choice.
    connect(family_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!reflecting_) applyFontFamily(font.family());
    });
    connect(family_, &QComboBox::activated, this, &InspectorBar::returnFocusToText);
    // Text that is not a number changes nothing, but the keyboard still goes back to the text.
    connect(size_, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const double points = text.toDouble(&ok);
        if (ok && !reflecting_) applyFontSize(points);
        returnFocusToText();
    });
    connect(color_, &QToolButton::clicked, this, [this] { pickColor(false); });
    connect(background_, &QToolButton::clicked, this, [this] { pickColor(true); });
    // clicked comes from the user and not from setChecked, so these connections need no
    // reflecting_ guard.
    connect(bold_, &QToolButton::clicked, this, &InspectorBar::applyBold);
    connect(italic_, &QToolButton::clicked, this, &InspectorBar::applyItalic);
    connect(underline_, &QToolButton::clicked, this, &InspectorBar::applyUnderline);
    connect(strike_, &QToolButton::clicked, this, &InspectorBar::applyStrikeOut);
    connect(alignment_, &QButtonGroup::idClicked, this,
            [this](int id) { applyAlignment(Qt::Alignment(id)); });
    connect(spacing_, &QComboBox::activated, this, [this](int index) {
        applyLineSpacing(spacing_->itemData(index).toDouble());
        returnFocusToText();
    });
    connect(list_, &QComboBox::activated, this, [this](int index) {
        applyListStyle(static_cast<ListStyle>(list_->itemData(index).toInt()));
        returnFocusToText();
    });
    // The signals complete each other. Moving to a paragraph with the same characters but another
    // alignment changes only the position; switching bold on with nothing selected changes only
    // the current format.
    connect(view_, &QTextEdit::cursorPositionChanged, this, &InspectorBar::reflectSelection);
    connect(view_, &QTextEdit::currentCharFormatChanged, this, &InspectorBar::reflectSelection);
    connect(view_, &TextViewWidget::documentReplaced, this, &InspectorBar::reflectSelection);
    // The bar does not own the view but works on it through a plain pointer, so it goes when the
    // view goes. deleteLater leaves the deletion to the event loop instead of doing it inside the
    // view's destructor.
    connect(view_, &QObject::destroyed, this, &QObject::deleteLater);
    reflectSelection();
}

// Reads the character format the next typed text would get and the block format of the caret's
// paragraph. A selection over mixed formats therefore shows the values at the caret, not a blend.
// Boxes are filled behind signal blockers, the buttons by setChecked, so nothing here edits the
// document.
void InspectorBar::reflectSelection() {
    if (!view_) return;
    reflecting_ = true;
    const QTextCursor c = view_->textCursor();
    const QTextCharFormat cf = view_->currentCharFormat();
    const QFont font = cf.font();
    {
        // The font as the document names it ("ヒラギノ明朝 ProN"), not the installed face that
        // draws it; a name that no installed family has is shown as it is.
        const QSignalBlocker b(family_);
        const QString name = documentFontName(cf);
        // The match ignores case. A listed name is selected by row; another one goes into the edit
        // field only if it differs from what stands there.
        const int row = family_->findText(name, Qt::MatchFixedString);
        if (row >= 0)
            family_->setCurrentIndex(row);
        else if (family_->currentText() != name)
            family_->setEditText(name);
    }
    {
        const QSignalBlocker b(size_);
        double points =
            cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize() : font.pointSizeF();
        // A font sized in pixels reports -1 points; the document's default size is shown then.
        if (points <= 0) points = view_->document()->defaultFont().pointSizeF();
        // Up to four significant digits without trailing zeros: 12.0 shows as "12", 10.5 as "10.5"
        // and 13.3333 as "13.33".
        const QString shown = QString::number(points, 'g', 4);
        if (size_->currentText() != shown) size_->setEditText(shown);
    }
    bold_->setChecked(font.bold());
    italic_->setChecked(font.italic());
    underline_->setChecked(font.underline());
    strike_->setChecked(font.strikeOut());
    const QColor text =
        cf.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : cf.foreground().color();
    if (text != shownColor_) {
        shownColor_ = text;
        color_->setIcon(swatch(QStringLiteral("A"), text, false));
    }
    const QColor behind =
        cf.background().style() == Qt::NoBrush ? QColor(Qt::white) : cf.background().color();
    if (behind != shownBackground_) {
        shownBackground_ = behind;
        background_->setIcon(swatch(QStringLiteral("a"), behind, true));
    }
    const QTextBlockFormat bf = c.blockFormat();
    Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    // Qt gives leading and left the same bit, likewise trailing and right. Testing the bit drops
    // an absolute flag stored with it, which would otherwise keep the value from equal ids.
    if (align & Qt::AlignLeading) align = Qt::AlignLeft;
    if (align & Qt::AlignTrailing) align = Qt::AlignRight;
    if (align == Qt::AlignCenter) align = Qt::AlignHCenter;
    if (QAbstractButton* b = alignment_->button(static_cast<int>(align)))
        b->setChecked(true);
    else if (QAbstractButton* left = alignment_->button(static_cast<int>(Qt::AlignLeft)))
        left->setChecked(true);
    {
        const QSignalBlocker b(spacing_);
        const double s = lineSpacingOf(bf);
        // Finds the nearest listed multiple: 1.2 shows as 1.15. The comparison is strict, so on a
        // tie the earlier, smaller one stays, and 1.75 shows as 1.5.
        int best = 0;
        for (int i = 0; i < spacing_->count(); ++i)
            if (std::abs(spacing_->itemData(i).toDouble() - s) <
                std::abs(spacing_->itemData(best).toDouble() - s))
                best = i;
        spacing_->setCurrentIndex(best);
    }
    {
        const QSignalBlocker b(list_);
        ListStyle style = NoList;
        if (const QTextList* l = c.currentList()) {
            const auto s = l->format().style();
            // Disc, circle and square count as bullets; any other list style, letters and Roman
            // numerals included, is shown as numbered.
            style = (s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle ||
                     s == QTextListFormat::ListSquare)
                        ? BulletList
                        : NumberedList;
        }
        list_->setCurrentIndex(static_cast<int>(style));
    }
    reflecting_ = false;
}

// The common path of the character changes. The format holds just the properties to change, so
// merging bold into a selection of several fonts keeps each font and size. A missing or read-only
// view is left alone.
void InspectorBar::mergeCharFormat(const QTextCharFormat& format) {
    if (!view_ || view_->isReadOnly()) return;
    QTextCursor c = view_->textCursor();
    if (c.hasSelection()) {
        // The work is given along with the range it touches. The lambda refers to the local cursor
        // and the caller's format, so it has to run before this call returns.
        editDeferringLayout(view_, c.selectionStart(), c.selectionEnd(), [&] {
            c.beginEditBlock();
            c.mergeCharFormat(format);
            c.endEditBlock();
        });
    } else {
        // Nothing selected: the format of what is typed next, no change to the text.
        view_->mergeCurrentCharFormat(format);
    }
    // The edit went through a copy of the view's cursor and need not move the caret, so the
    // controls are refreshed here rather than left to the signals.
    reflectSelection();
}

void InspectorBar::applyFontFamily(const QString& family) {
    QTextCharFormat f;
    richtext::setFontFamilies(f, {family});
    mergeCharFormat(f);
}

void InspectorBar::applyFontSize(double points) {
    points = richtext::boundedTextSize(points);
    // A bounded size of 0 means there is no size to apply, and the text keeps what it has.
    if (points == 0) return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeCharFormat(f);
}

void InspectorBar::applyTextColor(const QColor& color) {
    if (!color.isValid()) return;
    QTextCharFormat f;
    f.setForeground(color);
    mergeCharFormat(f);
}

void InspectorBar::applyBackgroundColor(const QColor& color) {
    if (!color.isValid()) return;
    QTextCharFormat f;
    f.setBackground(color);
    mergeCharFormat(f);
}

void InspectorBar::applyBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCharFormat(f);
}

void InspectorBar::applyItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeCharFormat(f);
}

void InspectorBar::applyUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeCharFormat(f);
}

void InspectorBar::applyStrikeOut(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeCharFormat(f);
}

// A block format applies to whole paragraphs: every paragraph the selection touches, or the
// caret's own when nothing is selected. Unlike a character change, it therefore edits the document
// even without a selection.
void InspectorBar::applyAlignment(Qt::Alignment alignment) {
    if (!view_ || view_->isReadOnly()) return;
    QTextCursor c = view_->textCursor();
    QTextBlockFormat f;
    f.setAlignment(alignment);
    c.beginEditBlock();
    c.mergeBlockFormat(f);
    c.endEditBlock();
    reflectSelection();
}

void InspectorBar::applyLineSpacing(double multiple) {
    // Written as a negated comparison so that a NaN is turned away together with zero and negative
    // values.
    if (!view_ || view_->isReadOnly() || !(multiple > 0)) return;
    QTextCursor c = view_->textCursor();
    QTextBlockFormat f;
    // Stored as a percentage, so 1.15 becomes 115, which lineSpacingOf reads back as 1.15.
    f.setLineHeight(multiple * 100.0, QTextBlockFormat::ProportionalHeight);
    c.beginEditBlock();
    c.mergeBlockFormat(f);
    c.endEditBlock();
    reflectSelection();
}

// The edit block makes one undo step of whatever the list helpers do to the paragraphs. The
// appkit:: prefix is needed, since this method's name hides the free function inside the class.
void InspectorBar::applyListStyle(ListStyle style) {
    if (!view_ || view_->isReadOnly()) return;
    QTextCursor c = view_->textCursor();
    c.beginEditBlock();
    if (style == NoList)
        removeFromLists(c);
    else
        appkit::applyListStyle(c, style == BulletList ? QTextListFormat::ListDisc
                                                      : QTextListFormat::ListDecimal);
    c.endEditBlock();
    reflectSelection();
}

void InspectorBar::returnFocusToText() {
    if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void InspectorBar::pickColor(bool background) {
    // The dialog opens on the colour the swatch shows: where the text sets no brush, white for the
    // background and black for the text. Cancelling gives no value and leaves the text unchanged.
    const QTextCharFormat cf = view_->currentCharFormat();
    const QColor start =
        background
            ? (cf.background().style() == Qt::NoBrush ? QColor(Qt::white) : cf.background().color())
            : (cf.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                      : cf.foreground().color());
    const std::optional<rt::Color> chosen =
        rt::selectColor(background ? "背景の色" : "文字の色", rt::platform::fromQColor(start));
    if (!chosen) return;
    const QColor color = rt::platform::toQColor(*chosen);
    if (background)
        applyBackgroundColor(color);
    else
        applyTextColor(color);
}

QString InspectorBar::shownFamily() const {
    return family_->currentText();
}

// Tries the sources from the most to the least specific: the family recorded in the format, the
// document name for the format's font families, then the same for the default font, and last that
// font's plain family name.
QString InspectorBar::documentFontName(const QTextCharFormat& format) const {
    QString name = richtext::fontFamilyOf(format);
    if (name.isEmpty()) name = richtext::FontNameMap::documentName(format.font().families());
    if (name.isEmpty() && view_) {
        const QFont base = view_->document()->defaultFont();
        name = richtext::FontNameMap::documentName(base.families());
        if (name.isEmpty()) name = base.family();
    }
    return name;
}
// Reads the edit field, so it gives the rounded size on show, and 0 if the field holds no number.
double InspectorBar::shownSize() const {
    return size_->currentText().toDouble();
}
bool InspectorBar::shownBold() const {
    return bold_->isChecked();
}
bool InspectorBar::shownItalic() const {
    return italic_->isChecked();
}
bool InspectorBar::shownUnderline() const {
    return underline_->isChecked();
}
bool InspectorBar::shownStrikeOut() const {
    return strike_->isChecked();
}
Qt::Alignment InspectorBar::shownAlignment() const {
    return Qt::Alignment(alignment_->checkedId());
}
// Gives the listed multiple that was chosen as nearest, not the paragraph's own: 1.2 in the text
// reads as 1.15 here.
double InspectorBar::shownLineSpacing() const {
    return spacing_->currentData().toDouble();
}
InspectorBar::ListStyle InspectorBar::shownListStyle() const {
    return static_cast<ListStyle>(list_->currentData().toInt());
}

} // namespace appkit
