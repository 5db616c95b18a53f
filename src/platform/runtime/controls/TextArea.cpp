#include "platform/runtime/controls/TextArea.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/windows/NSScrollView.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TableChain.h"
#include "platform/richtext/TextSizeRange.h"
#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/FocusReport.h"
#include "platform/runtime/controls/TextCounts.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/Text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

using appkit::ScrollViewWidget;
using appkit::TextViewWidget;

bool isSystemFont(const std::string& name) {
    return name.empty() || equalsIgnoringCase(name, "System") ||
           equalsIgnoringCase(name, "SmallSystem");
}

// The families a document's default font takes for a font name: the name first (the RTF writer
// keeps it), then the installed face that renders it. "System" is the desktop's own font.
QStringList familiesFor(const std::string& name) {
    if (isSystemFont(name)) return {QApplication::font().family()};
    return richtext::FontNameMap::fontFamilies(QString::fromStdString(name));
}

// Sets a format's font by name; a name that no face renders of its own takes the document's
// default font.
void setFontNamed(QTextCharFormat& f, const std::string& name, const QTextDocument* doc) {
    if (isSystemFont(name))
        richtext::setFontFamilies(f, {QApplication::font().family()});
    else
        richtext::setFontName(f, QString::fromStdString(name), doc->defaultFont().families());
}

std::string nameOf(const QTextCharFormat& f) {
    return richtext::fontFamilyOf(f).toStdString();
}

bool isBold(const QTextCharFormat& f) {
    return f.fontWeight() > QFont::Medium;
}

// Code points and UTF-16 code units of a text.
int unitsForPoints(const QString& text, std::int64_t points) {
    if (points <= 0) return 0;
    const int size = text.size();
    int i = 0;
    for (std::int64_t n = 0; i < size && n < points; ++n)
        i += (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

std::int64_t pointsForUnits(const QString& text, int units) {
    units = std::clamp(units, 0, int(text.size()));
    std::int64_t n = 0;
    for (int i = 0; i < units; ++n)
        i += (text[i].isHighSurrogate() && i + 1 < units && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return n;
}

} // namespace

struct TextArea::Impl : QObject {
    TextArea& area;
    QPointer<ScrollViewWidget> frame;
    QPointer<TextViewWidget> view;
    const QObject* viewObject = nullptr;
    appkit::NSTextView* textView = nullptr;
    appkit::NSScrollView* scrollView = nullptr;
    std::string font = "System";
    float size = 12;
    Color color = Color::fromRGB(0x000000);
    int lastAnchor = -1, lastPosition = -1;
    bool replacing = false; // setText at work: its own changes are no edits
    TextCounts counts;
    platform::FocusReport focus;

    Impl(TextArea& area, ScrollViewWidget* frame)
        : area(area), frame(frame), view(frame->textView()), counts(view) {
        appkit::registerTextViewClasses();
        textView = appkit::NSTextView::create(view);
        scrollView = appkit::NSScrollView::create(frame, textView);
        objc::attachResponder(frame, scrollView);
        viewObject = view.data();
        view->installEventFilter(this);
        hookEvents();
    }

    ~Impl() override {
        if (view) {
            view->onKeyDown = nullptr;
            view->onMouseDown = nullptr;
            view->onMouseMove = nullptr;
            view->onMouseUp = nullptr;
            view->onContextMenu = nullptr;
            view->onDrop = nullptr;
            view->removeEventFilter(this);
            QObject::disconnect(view, nullptr, this, nullptr);
        }
        objc::release(scrollView);
        objc::release(textView);
    }

    QTextDocument* doc() const { return view->document(); }

    QPoint toControl(int x, int y) const { return view->mapTo(frame.data(), QPoint(x, y)); }

    void hookEvents() {
        view->onKeyDown = [this](const std::string& key) {
            if (!area.KeyDown) return false;
            return platform::guardedResult(false, [&] { return area.KeyDown(key); });
        };
        view->onMouseDown = [this](int x, int y) {
            if (!area.MouseDown) return false;
            const QPoint p = toControl(x, y);
            return platform::guardedResult(false, [&] { return area.MouseDown(p.x(), p.y()); });
        };
        view->onMouseMove = [this](int x, int y) {
            if (!area.MouseMove) return;
            const QPoint p = toControl(x, y);
            platform::guarded([&] { area.MouseMove(p.x(), p.y()); });
        };
        view->onMouseUp = [this](int x, int y) {
            if (!area.MouseUp) return;
            const QPoint p = toControl(x, y);
            platform::guarded([&] { area.MouseUp(p.x(), p.y()); });
        };
        view->onContextMenu = [this](int x, int y, int screenX, int screenY) {
            return contextMenu(x, y, screenX, screenY);
        };
        view->onDrop = [this](const QMimeData&, int, int, Qt::DropAction) {
            if (area.DropObject) platform::guarded([this] { area.DropObject(); });
        };
        QObject::connect(view, &QTextEdit::textChanged, this, [this] {
            if (area.TextChange) platform::guarded([this] { area.TextChange(); });
        });
        followEdits();
        QObject::connect(view, &TextViewWidget::documentReplaced, this, [this] { followEdits(); });
        auto selectionMoved = [this] {
            const QTextCursor c = view->textCursor();
            if (c.anchor() == lastAnchor && c.position() == lastPosition) return;
            lastAnchor = c.anchor();
            lastPosition = c.position();
            if (area.SelChange) platform::guarded([this] { area.SelChange(); });
        };
        QObject::connect(view, &QTextEdit::cursorPositionChanged, this, selectionMoved);
        QObject::connect(view, &QTextEdit::selectionChanged, this, selectionMoved);
    }

    // Every change of the shown document's text or formats is an edit; a document that was
    // replaced tells nothing any more.
    void followEdits() {
        QTextDocument* current = doc();
        if (followed == current) return;
        if (followed) QObject::disconnect(followed, nullptr, this, nullptr);
        followed = current;
        QObject::connect(current, &QTextDocument::contentsChange, this, [this](int, int, int) {
            if (replacing || !area.Edited) return;
            platform::guarded([this] { area.Edited(); });
        });
    }
    QPointer<QTextDocument> followed;

    // The program's items when its handler adds any; otherwise the editor's own menu shows.
    bool contextMenu(int x, int y, int screenX, int screenY) {
        if (!area.ConstructContextualMenu) return false;
        const QPoint p = toControl(x, y);
        MenuItem base;
        platform::guarded([&] { area.ConstructContextualMenu(base, p.x(), p.y()); });
        if (base.count() == 0) return false;
        MenuItem* chosen = ContextualMenu::popUp(base, screenX, screenY);
        if (!chosen) return true;
        const bool handled = area.ContextualMenuAction && platform::guardedResult(false, [&] {
                                 return area.ContextualMenuAction(*chosen);
                             });
        if (!handled && chosen->hasOwnAction()) platform::guarded([&] { chosen->Event_Action(); });
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared as objects: QWidget's destructor still sends events to the watchers of a view
        // that is no longer a TextViewWidget (the view gives up the focus before that).
        // A menu or another window taking the focus for a while is no loss (FocusReport).
        if (watched == viewObject) {
            if (event->type() == QEvent::FocusIn)
                focus.focusIn(&area);
            else if (event->type() == QEvent::FocusOut)
                focus.focusOut(&area, *static_cast<QFocusEvent*>(event));
        }
        return QObject::eventFilter(watched, event);
    }

    // The format of the selection's first character, or the insertion point's.
    QTextCharFormat selectionFormat() const {
        const QTextCursor c = view->textCursor();
        if (!c.hasSelection()) return c.charFormat();
        QTextCursor first(doc());
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }

    // Whether every character of the selection satisfies the test (the insertion point's format
    // when nothing is selected).
    template <class Test> bool wholeSelection(Test test) const {
        const QTextCursor c = view->textCursor();
        if (!c.hasSelection()) return test(c.charFormat());
        const int from = c.selectionStart(), to = c.selectionEnd();
        for (QTextBlock b = doc()->findBlock(from); b.isValid() && b.position() < to;
             b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.position() + f.length() <= from || f.position() >= to) continue;
                if (!test(f.charFormat())) return false;
            }
        }
        return true;
    }

    void mergeSelection(const QTextCharFormat& f) {
        const QTextCursor c = view->textCursor();
        appkit::editDeferringLayout(view, c.selectionStart(), c.selectionEnd(),
                                    [&] { view->mergeCurrentCharFormat(f); });
    }

    // Applies the format to every character and to what is typed next, as one undo step.
    void mergeWhole(const QTextCharFormat& f) {
        QTextCursor all(doc());
        appkit::editDeferringLayout(view, 0, doc()->characterCount(), [&] {
            all.beginEditBlock();
            all.select(QTextCursor::Document);
            all.mergeCharFormat(f);
            all.mergeBlockCharFormat(f);
            all.endEditBlock();
        });
        if (!view->textCursor().hasSelection()) {
            QTextCharFormat typing = view->currentCharFormat();
            typing.merge(f);
            view->setCurrentCharFormat(typing);
        }
    }

    QTextCharFormat baseFormat() const {
        QTextCharFormat f;
        setFontNamed(f, font, doc());
        if (size > 0) f.setFontPointSize(size);
        f.setForeground(platform::toQColor(color));
        return f;
    }

    void setDefaultFont() {
        QFont f = doc()->defaultFont();
        f.setFamilies(familiesFor(font));
        if (size > 0) f.setPointSizeF(size);
        doc()->setDefaultFont(f);
    }

    QString plain() const { return richtext::plainText(doc()); }
};

TextArea::TextArea(std::optional<std::int64_t> index)
    : Control(new ScrollViewWidget, index),
      impl_(std::make_unique<Impl>(*this, static_cast<ScrollViewWidget*>(platformWidget()))) {
    platform::watchKeyboard();
    impl_->setDefaultFont();
}

TextArea::~TextArea() = default;

objc::Id TextArea::handle() const {
    return impl_->scrollView;
}

std::string TextArea::text() const {
    return impl_->plain().toStdString();
}

std::string TextArea::textWithListMarkers() const {
    return richtext::plainTextWithListMarkers(impl_->doc()).toStdString();
}

void TextArea::setText(const std::string& text) {
    // A new document of its own, laid out in steps once it is shown, however long the text.
    auto* fresh = new QTextDocument;
    fresh->setDefaultFont(impl_->doc()->defaultFont());
    fresh->setUndoRedoEnabled(false);
    const QTextCharFormat base = impl_->baseFormat();
    QTextCursor c(fresh);
    c.setBlockCharFormat(base);
    c.insertText(QString::fromStdString(text), base);
    impl_->replacing = true;
    impl_->view->replaceDocument(fresh);
    impl_->view->setCurrentCharFormat(base);
    impl_->replacing = false;
}

std::string TextArea::selText() const {
    const QTextCursor c = impl_->view->textCursor();
    if (!c.hasSelection()) return {};
    return richtext::plainText(c).toStdString();
}

void TextArea::setSelText(const std::string& text) {
    QTextCursor c = impl_->view->textCursor();
    // A cursor's own format is the one before its position, which is the selection's start or its
    // end as the selection was made: a replaced selection gives its first character's instead.
    if (c.hasSelection())
        c.insertText(QString::fromStdString(text), impl_->selectionFormat());
    else
        c.insertText(QString::fromStdString(text));
    impl_->view->setTextCursor(c);
}

std::int64_t TextArea::selStart() const {
    return pointsForUnits(
        impl_->plain(),
        richtext::plainIndexOf(impl_->doc(), impl_->view->textCursor().selectionStart()));
}

void TextArea::setSelStart(std::int64_t start) {
    const QString plain = impl_->plain();
    QTextCursor c = impl_->view->textCursor();
    c.setPosition(richtext::positionOfPlainIndex(impl_->doc(), unitsForPoints(plain, start)));
    impl_->view->setTextCursor(c);
}

std::int64_t TextArea::selLength() const {
    const QTextCursor c = impl_->view->textCursor();
    const QString plain = impl_->plain();
    const QTextDocument* doc = impl_->doc();
    return pointsForUnits(plain, richtext::plainIndexOf(doc, c.selectionEnd())) -
           pointsForUnits(plain, richtext::plainIndexOf(doc, c.selectionStart()));
}

void TextArea::setSelLength(std::int64_t length) {
    const QString plain = impl_->plain();
    QTextCursor c = impl_->view->textCursor();
    const int from = c.selectionStart();
    const QTextDocument* doc = impl_->doc();
    const std::int64_t start = pointsForUnits(plain, richtext::plainIndexOf(doc, from));
    const int to = richtext::positionOfPlainIndex(
        doc, unitsForPoints(plain, start + std::max<std::int64_t>(0, length)));
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    impl_->view->setTextCursor(c);
}

void TextArea::selectAll() {
    impl_->view->selectAll();
}
void TextArea::cut() {
    impl_->view->cut();
}
void TextArea::copy() {
    impl_->view->copy();
}
void TextArea::paste() {
    impl_->view->paste();
}

std::string TextArea::selTextFont() const {
    const std::string name = nameOf(impl_->selectionFormat());
    return name.empty() ? impl_->font : name;
}

void TextArea::setSelTextFont(const std::string& name) {
    QTextCharFormat f;
    setFontNamed(f, name, impl_->doc());
    impl_->mergeSelection(f);
}

float TextArea::selTextSize() const {
    const double pt = impl_->selectionFormat().fontPointSize();
    return pt > 0 ? static_cast<float>(pt) : impl_->size;
}

void TextArea::setSelTextSize(float size) {
    const double points = richtext::boundedTextSize(size);
    if (points == 0) return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    impl_->mergeSelection(f);
}

Color TextArea::selTextColor() const {
    const QTextCharFormat f = impl_->selectionFormat();
    if (!f.hasProperty(QTextFormat::ForegroundBrush)) return impl_->color;
    return platform::fromQColor(f.foreground().color());
}

void TextArea::setSelTextColor(Color color) {
    QTextCharFormat f;
    f.setForeground(platform::toQColor(color));
    impl_->mergeSelection(f);
}

void TextArea::setSelPlain() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    impl_->mergeSelection(f);
}

bool TextArea::selBold() const {
    return impl_->wholeSelection([](const QTextCharFormat& f) { return isBold(f); });
}
bool TextArea::selItalic() const {
    return impl_->wholeSelection([](const QTextCharFormat& f) { return f.fontItalic(); });
}
bool TextArea::selUnderline() const {
    return impl_->wholeSelection([](const QTextCharFormat& f) { return f.fontUnderline(); });
}

void TextArea::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    impl_->mergeSelection(f);
}
void TextArea::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    impl_->mergeSelection(f);
}
void TextArea::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    impl_->mergeSelection(f);
}
void TextArea::toggleSelBold() {
    setSelBold(!selBold());
}
void TextArea::toggleSelItalic() {
    setSelItalic(!selItalic());
}
void TextArea::toggleSelUnderline() {
    setSelUnderline(!selUnderline());
}

std::string TextArea::textFont() const {
    return impl_->font;
}

void TextArea::setTextFont(const std::string& name) {
    impl_->font = name;
    impl_->setDefaultFont();
    QTextCharFormat f;
    setFontNamed(f, name, impl_->doc());
    impl_->mergeWhole(f);
}

float TextArea::textSize() const {
    return impl_->size;
}

void TextArea::setTextSize(float size) {
    const double points = richtext::boundedTextSize(size);
    if (points == 0) return;
    impl_->size = static_cast<float>(points);
    impl_->setDefaultFont();
    QTextCharFormat f;
    f.setFontPointSize(points);
    impl_->mergeWhole(f);
}

Color TextArea::textColor() const {
    return impl_->color;
}

void TextArea::setTextColor(Color color) {
    impl_->color = color;
    QPalette p = impl_->view->palette();
    p.setColor(QPalette::Text, platform::toQColor(color));
    impl_->view->setPalette(p);
    QTextCharFormat f;
    f.setForeground(platform::toQColor(color));
    impl_->mergeWhole(f);
}

Color TextArea::backgroundColor() const {
    return platform::fromQColor(impl_->view->backgroundColor());
}

void TextArea::setBackgroundColor(Color color) {
    impl_->view->setBackgroundColor(platform::toQColor(color));
}

std::int64_t TextArea::length() const {
    return impl_->counts.length();
}

std::uint64_t TextArea::changeSerial() const {
    return impl_->counts.changeSerial();
}

std::int64_t TextArea::lineNumAtCharPos(std::int64_t position) const {
    // At or past the end it is the last line, which the counts keep.
    if (position >= impl_->counts.length()) return impl_->counts.lineBreaks();
    const QString plain = impl_->plain();
    const int units = unitsForPoints(plain, std::max<std::int64_t>(0, position));
    return QStringView(plain).left(units).count(u'\n');
}

bool TextArea::styled() const {
    return impl_->view->isRichText();
}
void TextArea::setStyled(bool on) {
    impl_->view->setRichText(on);
}
void TextArea::setReadOnly(bool on) {
    impl_->view->setReadOnly(on);
}
bool TextArea::readOnly() const {
    return impl_->view->isReadOnly();
}
void TextArea::setHasBorder(bool on) {
    impl_->frame->setHasBorder(on);
}

void TextArea::setHasVerticalScrollBar(bool on) {
    impl_->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextArea::setHasHorizontalScrollBar(bool on) {
    impl_->view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextArea::setHideSelectionWhenInactive(bool on) {
    impl_->view->setHidesSelectionWhenInactive(on);
}

void TextArea::setAcceptTabs(bool on) {
    impl_->view->setTabChangesFocus(!on);
}

void TextArea::setTabStop(bool on) {
    impl_->view->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void TextArea::setTransparent(bool on) {
    impl_->view->setDrawsBackground(!on);
    impl_->frame->setDrawsBackground(!on);
}

} // namespace rt
