#include "platform/appkit/panels/FontPanel.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TextSizeRange.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace appkit {

namespace {

// The preview shows large sizes at this size, so that a few characters stay in view.
constexpr double kLargestPreviewSize = 48;
constexpr int kCommonSizes[] = {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288};

FontPanel*& panelSlot() {
    static FontPanel* panel = nullptr;
    return panel;
}

// Only text views that use the font panel follow it.
bool usesFontPanel(TextViewWidget* view) {
    static const objc::Sel uses = objc::NSSelectorFromString("usesFontPanel");
    const objc::Id responder = objc::nearestResponder(view);
    return responder && objc::respondsToSelector(responder, uses) &&
           objc::send(responder, uses).asBool();
}

// The text view of the window that had the keyboard focus last; nullptr when the window holds
// none that uses the panel.
TextViewWidget* frontTextViewOf(QWidget* window) {
    if (!window) return nullptr;
    TextViewWidget* best = nullptr;
    for (TextViewWidget* view : window->findChildren<TextViewWidget*>())
        if (usesFontPanel(view) && (!best || view->focusSerial() > best->focusSerial()))
            best = view;
    return best;
}

// The format of the selection's first character, or of what is typed next at the caret.
QTextCharFormat selectionFormat(const TextViewWidget& view) {
    const QTextCursor cursor = view.textCursor();
    if (!cursor.hasSelection()) return view.currentCharFormat();
    QTextCursor first(view.document());
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

// Italic or oblique: the text's one slant covers both (the font database calls only the first
// italic, and many sans-serif families have only the second).
bool slanted(const QString& family, const QString& typeface) {
    return QFontDatabase::font(family, typeface, 12).style() != QFont::StyleNormal;
}

// A narrowed or widened face of the family: the text names no width, so one of normal width is
// the nearer of two alike.
bool ofOtherWidth(const QString& typeface) {
    for (const char* word : {"condensed", "narrow", "compressed", "expanded", "extended", "wide"})
        if (typeface.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

// The typeface of the family nearest to a weight and slant.
QString nearestTypeface(const QString& family, int weight, bool italic) {
    QString best;
    int bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const int score = std::abs(QFontDatabase::weight(family, style) - weight) * 2 +
                          (slanted(family, style) != italic ? 10000 : 0) +
                          (ofOtherWidth(style) ? 1 : 0);
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

FontPanel* FontPanel::shared() {
    FontPanel*& panel = panelSlot();
    if (!panel) {
        panel = new FontPanel;
        // Gone with the application, not before.
        QObject::connect(qApp, &QObject::destroyed, [] { panelSlot() = nullptr; });
    }
    return panel;
}

FontPanel* FontPanel::existing() {
    return panelSlot();
}

FontPanel::FontPanel() : QWidget(nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("velmarin-font-panel"));
    setWindowTitle(QStringLiteral("フォント"));
    // The text keeps the keyboard focus while the panel comes up.
    setAttribute(Qt::WA_ShowWithoutActivating);

    search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("検索"));
    search->setClearButtonEnabled(true);
    families = new QListWidget(this);
    typefaces = new QListWidget(this);
    size = new QLineEdit(this);
    size->setValidator(
        new QDoubleValidator(richtext::kSmallestTextSize, richtext::kLargestTextSize, 1, size));
    size->setAlignment(Qt::AlignRight);
    sizes = new QListWidget(this);
    for (int s : kCommonSizes)
        sizes->addItem(QString::number(s));
    preview = new QLabel(this);
    preview->setText(QStringLiteral("あア亜 永 Aa Zz 123"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setMinimumHeight(80);
    preview->setAutoFillBackground(true);
    QPalette p = preview->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    preview->setPalette(p);

    auto* layout = new QGridLayout(this);
    layout->addWidget(preview, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("ファミリー"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("タイプフェイス"), this), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("サイズ"), this), 1, 2);
    layout->addWidget(search, 2, 0);
    layout->addWidget(size, 2, 2);
    layout->addWidget(families, 3, 0);
    layout->addWidget(typefaces, 2, 1, 2, 1);
    layout->addWidget(sizes, 3, 2);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(2, 1);
    resize(520, 340);

    fillFamilies();
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (int i = 0; i < families->count(); ++i) {
            QListWidgetItem* item = families->item(i);
            item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
        }
    });
    connect(families, &QListWidget::currentTextChanged, this, [this](const QString& family) {
        if (!reflecting_ && !family.isEmpty()) chooseFamily(family);
    });
    connect(typefaces, &QListWidget::currentTextChanged, this, [this](const QString& typeface) {
        if (!reflecting_ && !typeface.isEmpty()) chooseTypeface(typeface);
    });
    connect(sizes, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!reflecting_ && !text.isEmpty()) chooseSize(text.toDouble());
    });
    connect(size, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const double points = size->text().toDouble(&ok);
        if (ok) chooseSize(points);
    });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocus(now); });
}

void FontPanel::fillFamilies() {
    const QSignalBlocker blocker(families);
    families->clear();
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family)) families->addItem(family);
}

void FontPanel::orderFront() {
    if (TextViewWidget* view = frontTextViewOf(QApplication::activeWindow())) setTarget(view);
    if (!target_)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this && top->isVisible())
                if (TextViewWidget* view = frontTextViewOf(top);
                    view && (!target_ || view->focusSerial() > target_->focusSerial()))
                    setTarget(view);
    if (target_) {
        winId();
        if (QWindow* above = target_->window()->windowHandle())
            windowHandle()->setTransientParent(above);
    }
    show();
    raise();
    reflectSelection();
}

// Another window's text view becomes the target once that window takes the focus; the panel's own
// controls and windows without a text view leave the target as it is.
void FontPanel::followFocus(QWidget* now) {
    if (!now || now->window() == this) return;
    TextViewWidget* view = qobject_cast<TextViewWidget*>(now);
    if (!view || !usesFontPanel(view)) view = frontTextViewOf(now->window());
    if (view && view != target_) setTarget(view);
}

TextViewWidget* FontPanel::target() const {
    return target_.data();
}

void FontPanel::setTarget(TextViewWidget* view) {
    for (const QMetaObject::Connection& c : watching_)
        disconnect(c);
    watching_.clear();
    target_ = view;
    if (view) {
        auto reflect = [this] { reflectSelection(); };
        watching_ << connect(view, &QTextEdit::cursorPositionChanged, this, reflect)
                  << connect(view, &QTextEdit::selectionChanged, this, reflect)
                  << connect(view, &QTextEdit::currentCharFormatChanged, this, reflect);
        if (isVisible() && view->window()->windowHandle() && windowHandle())
            windowHandle()->setTransientParent(view->window()->windowHandle());
    }
    reflectSelection();
}

// Only while shown: typing moves the caret at every key, and a hidden panel has nothing to show.
void FontPanel::reflectSelection() {
    if (!target_ || !isVisible()) return;
    const QTextCharFormat format = selectionFormat(*target_);
    const QFont font = format.font().resolve(target_->document()->defaultFont());
    reflecting_ = true;
    // The font as the document names it: a face that only stands in for it is not its font.
    QString family = richtext::fontFamilyOf(format);
    if (family.isEmpty()) family = font.family();
    {
        const QSignalBlocker blocker(families);
        const QList<QListWidgetItem*> found = families->findItems(family, Qt::MatchFixedString);
        if (!found.isEmpty())
            families->setCurrentItem(found.first());
        else
            families->setCurrentRow(-1);
    }
    fillTypefaces(family, font.weight(), font.italic());
    showSize(font.pointSizeF());
    reflecting_ = false;
    updatePreview();
}

void FontPanel::fillTypefaces(const QString& family, int weight, bool italic) {
    const QSignalBlocker blocker(typefaces);
    if (family != typefacesFamily_) {
        typefaces->clear();
        typefaces->addItems(QFontDatabase::styles(family));
        typefacesFamily_ = family;
    }
    const QString chosen = nearestTypeface(family, weight, italic);
    const QList<QListWidgetItem*> found = typefaces->findItems(chosen, Qt::MatchExactly);
    if (!found.isEmpty()) typefaces->setCurrentItem(found.first());
}

void FontPanel::showSize(double points) {
    const QString text = QString::number(points, 'g', 4);
    size->setText(text);
    const QSignalBlocker blocker(sizes);
    const QList<QListWidgetItem*> found = sizes->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty())
        sizes->setCurrentItem(found.first());
    else
        sizes->setCurrentRow(-1);
}

void FontPanel::updatePreview() {
    preview->setFont(previewFont());
}

QString FontPanel::shownFamily() const {
    const QListWidgetItem* item = families->currentItem();
    return item ? item->text() : QString();
}

QString FontPanel::shownTypeface() const {
    const QListWidgetItem* item = typefaces->currentItem();
    return item ? item->text() : QString();
}

double FontPanel::shownSize() const {
    return size->text().toDouble();
}

QFont FontPanel::previewFont() const {
    const double points = shownSize() > 0 ? shownSize() : 12;
    const QString family = shownFamily();
    QFont font = QFontDatabase::font(family, shownTypeface(), 12);
    if (family.isEmpty()) font = QApplication::font();
    font.setPointSizeF(std::min(points, kLargestPreviewSize));
    return font;
}

void FontPanel::chooseFamily(const QString& family) {
    // The weight and slant stay: the text takes the new family's nearest typeface.
    QTextCharFormat format;
    richtext::setFontFamilies(format, {family});
    merge(format);
}

void FontPanel::chooseTypeface(const QString& typeface) {
    const QString family = shownFamily();
    if (family.isEmpty()) return;
    QTextCharFormat format;
    richtext::setFontFamilies(format, {family});
    format.setFontWeight(QFontDatabase::weight(family, typeface));
    format.setFontItalic(slanted(family, typeface));
    merge(format);
}

void FontPanel::chooseSize(double points) {
    points = richtext::boundedTextSize(points);
    if (points == 0) return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    merge(format);
}

void FontPanel::merge(const QTextCharFormat& format) {
    TextViewWidget* view = target_.data();
    if (!view || view->isReadOnly()) return;
    QTextCursor cursor = view->textCursor();
    if (cursor.hasSelection()) {
        editDeferringLayout(view, cursor.selectionStart(), cursor.selectionEnd(), [&] {
            cursor.beginEditBlock();
            cursor.mergeCharFormat(format);
            cursor.endEditBlock();
        });
    } else {
        // Nothing selected: the format of what is typed next; the text does not change.
        view->mergeCurrentCharFormat(format);
    }
    reflectSelection();
}

} // namespace appkit
