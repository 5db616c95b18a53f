#include "platform/appkit/panels/FindBar.h"

#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/richtext/TableChain.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace appkit {

namespace {

// The layer of the editor's extra selections that holds the find highlights.
constexpr int kFindLayer = 1;
// At most this many highlights at once (all of them visible ones).
constexpr int kHighlightCap = 2000;

// A paragraph break as the find string holds it, a non-breaking space as a space.
QChar asSearched(QChar c) {
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
        return QLatin1Char('\n');
    case QChar::Nbsp:
        return QLatin1Char(' ');
    default:
        return c;
    }
}

// The edges of frames (tables, their cells) are the characters 0xfdd0 and 0xfdd1 of the text.
bool isFrameEdge(QChar c) {
    return c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1;
}

// The find string as it is searched for. An edge of a table it was taken from reads as a line
// break, so that the string never matches one.
QString searchedFindString(QString text) {
    for (QChar& c : text)
        c = isFrameEdge(c) ? QLatin1Char('\n') : asSearched(c);
    return text;
}

} // namespace

TextFinder::TextFinder(TextViewWidget* view)
    : QObject(view), view_(view), countTimer_(new QTimer(this)), highlightTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("velmarin-text-finder"));
    countTimer_->setSingleShot(true);
    countTimer_->setInterval(150);
    connect(countTimer_, &QTimer::timeout, this, [this] { emit countChanged(matchCount()); });
    highlightTimer_->setSingleShot(true);
    highlightTimer_->setInterval(60);
    connect(highlightTimer_, &QTimer::timeout, this, &TextFinder::updateHighlights);
    connect(view, &TextViewWidget::visibleAreaChanged, this, [this] {
        if (isInterfaceShown()) highlightTimer_->start();
    });
    connect(view, &QTextEdit::textChanged, this, [this] {
        if (!isInterfaceShown()) return;
        highlightTimer_->start();
        countTimer_->start();
    });
    // The text kept for searching and the start of an incremental search were of the replaced
    // document; the highlights and the count follow the new one.
    connect(view, &TextViewWidget::documentReplaced, this, [this] {
        if (textDocument_) disconnect(textDocument_, nullptr, this, nullptr);
        textDocument_ = nullptr;
        text_.clear();
        textStale_ = true;
        searchAnchor_ = -1;
        if (!isInterfaceShown()) return;
        highlightTimer_->start();
        countTimer_->start();
    });
}

TextFinder* TextFinder::of(TextViewWidget* view) {
    if (!view) return nullptr;
    if (TextFinder* existing = find(view)) return existing;
    return new TextFinder(view);
}

TextFinder* TextFinder::find(const TextViewWidget* view) {
    return view ? view->findChild<TextFinder*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TextFinder::setUsesFindBar(bool on) {
    usesBar_ = on;
    if (on)
        panelPreferred_ = false;
    else if (bar_)
        bar_->hide();
}

void TextFinder::setUsesFindPanel(bool on) {
    usesPanel_ = on;
    if (on)
        panelPreferred_ = true;
    else if (panel_)
        panel_->hide();
}

void TextFinder::setFindString(const QString& text) {
    if (text == findString_) return;
    findString_ = text;
    searchAnchor_ = -1;
    emit findStringChanged(text);
    countTimer_->start();
    highlightTimer_->start();
}

void TextFinder::setIgnoresCase(bool on) {
    if (ignoreCase_ == on) return;
    ignoreCase_ = on;
    countTimer_->start();
    highlightTimer_->start();
}

const QString& TextFinder::searchedText() {
    QTextDocument* doc = view_->document();
    if (doc != textDocument_) {
        if (textDocument_) disconnect(textDocument_, nullptr, this, nullptr);
        textDocument_ = doc;
        connect(doc, &QTextDocument::contentsChange, this, &TextFinder::followChange);
        textStale_ = true;
    }
    if (textStale_) {
        // The raw text keeps one character for each position of the document (paragraph breaks,
        // pictures and the edges of tables and cells included), so an index into it is a
        // position. The edges stay as they are: no find string holds them, so no match crosses
        // one. (The joint between two parts of a long table is the start of the second part.)
        text_ = doc->toRawText();
        for (QChar& c : text_)
            c = asSearched(c);
        textStale_ = false;
    }
    return text_;
}

void TextFinder::followChange(int position, int removed, int added) {
    if (textStale_ || !textDocument_) return;
    // Reading the whole text again takes about a tenth of a second for ten million characters;
    // an edit takes only the paragraphs it touched. A change that reaches the end is counted by
    // Qt with the last paragraph's break, which the text has not. A change of most of the text,
    // or one that does not add up, has it read whole when it is next searched.
    const int oldSize = int(text_.size());
    const int newSize = textDocument_->characterCount() - 1;
    if (position >= 0 && position <= oldSize) {
        removed = std::min(removed, oldSize - position);
        added = newSize - oldSize + removed;
    }
    if (position < 0 || position > oldSize || removed < 0 || added < 0 ||
        position + added > newSize || added > newSize / 2) {
        textStale_ = true;
        return;
    }
    QString changed;
    changed.reserve(added);
    const int end = position + added;
    for (QTextBlock block = textDocument_->findBlock(position);
         block.isValid() && block.position() < end; block = block.next()) {
        // The block's characters, and the one that ends it: a paragraph break, or the edge of
        // a table or a cell.
        const int start = block.position(), breakAt = start + block.length() - 1;
        const QString text = block.text();
        const int from = std::max(position, start);
        changed += QStringView(text).sliced(from - start, std::min(end, breakAt) - from);
        if (breakAt < end) changed += textDocument_->characterAt(breakAt);
    }
    if (changed.size() != added) {
        textStale_ = true;
        return;
    }
    for (QChar& c : changed)
        c = asSearched(c);
    text_.replace(position, removed, changed);
}

QList<TextFinder::Match> TextFinder::matches(int from, int to, int limit, bool backwards) {
    QList<Match> found;
    if (findString_.isEmpty() || limit <= 0) return found;
    const QString needle = searchedFindString(findString_);
    const QString& text = searchedText();
    const int size = int(text.size()), length = int(needle.size());
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    // Only the part of the text where such matches can lie is searched: a search for something
    // near, or not there at all, does not read the whole document.
    const int reach = std::min(size, to - 1 + length);
    if (reach - from < length) return found;
    const QStringView range = QStringView(text).sliced(from, reach - from);
    const Qt::CaseSensitivity cs = ignoreCase_ ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype at = backwards ? range.lastIndexOf(needle, range.size() - length, cs)
                             : range.indexOf(needle, 0, cs);
    while (at >= 0 && found.size() < limit) {
        found.append({from + int(at), from + int(at) + length});
        if (backwards) {
            if (at < length) break;
            at = range.lastIndexOf(needle, at - length, cs);
        } else {
            at = range.indexOf(needle, at + length, cs);
        }
    }
    return found;
}

bool TextFinder::isMatch(const QTextCursor& selection) {
    if (!selection.hasSelection()) return false;
    const int start = selection.selectionStart();
    const QList<Match> found = matches(start, start + 1, 1);
    return !found.isEmpty() && found.first() == Match{start, selection.selectionEnd()};
}

void TextFinder::select(const Match& match) {
    QTextCursor c(view_->document());
    c.setPosition(match.start);
    c.setPosition(match.end, QTextCursor::KeepAnchor);
    view_->setTextCursor(c);
}

bool TextFinder::findNext(bool backwards) {
    if (findString_.isEmpty()) return false;
    const QTextCursor from = view_->textCursor();
    const int start = from.selectionStart(), end = from.selectionEnd();
    const int size = int(searchedText().size());
    QList<Match> found = backwards ? matches(0, start, 1, true) : matches(end, size, 1);
    // Around the end (the start) of the text, up to where the search began.
    if (found.isEmpty()) found = backwards ? matches(start, size, 1, true) : matches(0, end, 1);
    searchAnchor_ = -1;
    if (found.isEmpty()) return false;
    select(found.first());
    view_->ensureCursorVisible();
    highlightTimer_->start();
    return true;
}

bool TextFinder::findIncrementally() {
    if (findString_.isEmpty()) return false;
    const QTextCursor caret = view_->textCursor();
    if (searchAnchor_ < 0) searchAnchor_ = caret.selectionStart();
    QTextCursor start(view_->document());
    start.setPosition(std::min(searchAnchor_, view_->document()->characterCount() - 1));
    view_->setTextCursor(start);
    const int anchor = searchAnchor_;
    const bool found = findNext(false);
    searchAnchor_ = anchor;
    if (!found) view_->setTextCursor(caret);
    return found;
}

bool TextFinder::replace() {
    if (view_->isReadOnly()) return false;
    QTextCursor c = view_->textCursor();
    if (!isMatch(c)) return false;
    c.beginEditBlock();
    c.insertText(replaceString_);
    c.endEditBlock();
    view_->setTextCursor(c);
    return true;
}

bool TextFinder::replaceAndFind() {
    const bool replaced = replace();
    findNext(false);
    return replaced;
}

int TextFinder::replaceAll() {
    if (findString_.isEmpty() || view_->isReadOnly()) return 0;
    const QList<Match> found = matches(0, int(searchedText().size()));
    if (!found.isEmpty()) {
        // From the last match to the first, so that each replacement leaves the positions of the
        // ones still to come as they were, and no replacement is searched again.
        QTextCursor edit(view_->document());
        edit.beginEditBlock();
        for (auto match = found.crbegin(); match != found.crend(); ++match) {
            edit.setPosition(match->start);
            edit.setPosition(match->end, QTextCursor::KeepAnchor);
            edit.insertText(replaceString_);
        }
        edit.endEditBlock();
    }
    highlightTimer_->start();
    if (found.isEmpty()) {
        emit countChanged(matchCount());
    } else {
        // The bar tells what was done until the next edit or search, instead of the count the
        // edit itself would bring: "not found" right after replacing reads as a failure.
        countTimer_->stop();
        emit replacedAll(int(found.size()));
    }
    return int(found.size());
}

int TextFinder::selectAll() {
    view_->setTextCursor(QTextCursor(view_->document()));
    const int count = matchCount();
    if (count > 0) select(matches(0, int(searchedText().size()), 1).first());
    updateHighlights();
    return count;
}

void TextFinder::setFindStringFromSelection() {
    const QTextCursor c = view_->textCursor();
    if (!c.hasSelection()) return;
    const int from = c.selectionStart();
    const QString text = searchedText().sliced(from, c.selectionEnd() - from);
    setFindString(searchedFindString(richtext::withoutTableJoints(text, view_->document(), from)));
}

int TextFinder::matchCount() {
    if (findString_.isEmpty()) return -1;
    return int(matches(0, int(searchedText().size()), kCountCap).size());
}

void TextFinder::clearHighlights() {
    view_->setExtraSelectionLayer(kFindLayer, {});
}

void TextFinder::updateHighlights() {
    highlightTimer_->stop();
    if (findString_.isEmpty() || !isInterfaceShown()) return clearHighlights();
    const auto [first, last] = view_->visiblePositionRange();
    const QTextDocument* doc = view_->document();
    // From the start of the first visible paragraph to the end of the last one.
    const int from = doc->findBlock(first).position();
    const QTextBlock lastBlock = doc->findBlock(last);
    const int to = lastBlock.position() + lastBlock.length();
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    format.setBackground(QColor(255, 230, 80));
    for (const Match& match : matches(from, to, kHighlightCap)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view_->document());
        mark.cursor.setPosition(match.start);
        mark.cursor.setPosition(match.end, QTextCursor::KeepAnchor);
        mark.format = format;
        marks.append(mark);
    }
    view_->setExtraSelectionLayer(kFindLayer, marks);
}

FindBar* TextFinder::ensureBar() {
    if (bar_) return bar_;
    auto* frame = qobject_cast<ScrollViewWidget*>(view_->parentWidget());
    if (!frame) return nullptr;
    bar_ = new FindBar(this, false);
    bar_->hide();
    frame->insertStrip(bar_, ScrollViewWidget::FindStrip);
    return bar_;
}

QDialog* TextFinder::ensurePanel() {
    if (panel_) return panel_;
    panel_ = new QDialog(view_->window());
    panel_->setWindowTitle(QStringLiteral("検索"));
    panel_->setModal(false);
    panel_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(panel_);
    panelBar_ = new FindBar(this, true, panel_);
    layout->addWidget(panelBar_);
    connect(view_, &QObject::destroyed, panel_, &QObject::deleteLater);
    connect(panel_, &QDialog::finished, this, [this] { clearHighlights(); });
    return panel_;
}

QDialog* TextFinder::panel() const {
    return panel_.data();
}

bool TextFinder::isInterfaceShown() const {
    return (bar_ && bar_->isVisibleTo(bar_->parentWidget())) || (panel_ && panel_->isVisible());
}

void TextFinder::showInterface() {
    const bool panel = usesPanel_ && (panelPreferred_ || !usesBar_);
    if (!panel && usesBar_) {
        if (FindBar* bar = ensureBar()) {
            bar->show();
            bar->focusSearch();
            updateHighlights();
            emit countChanged(matchCount());
            return;
        }
    }
    if (!usesPanel_ && !usesBar_) return;
    QDialog* dialog = ensurePanel();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (panelBar_) panelBar_->focusSearch();
    updateHighlights();
    emit countChanged(matchCount());
}

void TextFinder::hideInterface() {
    if (bar_) bar_->hide();
    if (panel_) panel_->hide();
    clearHighlights();
    view_->setFocus();
}

void TextFinder::performAction(int tag) {
    switch (tag) {
    case FindShowInterface:
        showInterface();
        break;
    case FindNext:
    case FindPrevious:
        if (findString_.isEmpty())
            showInterface();
        else
            findNext(tag == FindPrevious);
        break;
    case FindReplaceAll:
        replaceAll();
        break;
    case FindReplace:
        replace();
        break;
    case FindReplaceAndFind:
        replaceAndFind();
        break;
    case FindSetFindString:
        setFindStringFromSelection();
        break;
    case FindSelectAll:
        selectAll();
        break;
    case FindHideInterface:
        hideInterface();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

FindBar::FindBar(TextFinder* finder, bool panel, QWidget* parent)
    : QWidget(parent), finder_(finder), panel_(panel), search_(new QLineEdit(this)),
      replace_(new QLineEdit(this)), count_(new QLabel(this)),
      caseBox_(new QCheckBox(QStringLiteral("大文字と小文字を区別"), this)),
      replaceRow_(new QWidget(this)) {
    setObjectName(panel ? QStringLiteral("velmarin-find-panel-controls")
                        : QStringLiteral("velmarin-find-bar"));
    search_->setPlaceholderText(QStringLiteral("検索"));
    search_->setClearButtonEnabled(true);
    search_->setText(finder->findString());
    replace_->setPlaceholderText(QStringLiteral("置換"));
    replace_->setText(finder->replaceString());
    caseBox_->setChecked(!finder->ignoresCase());

    auto* previous = new QToolButton(this);
    previous->setText(QStringLiteral("◀"));
    previous->setToolTip(QStringLiteral("前を検索"));
    auto* next = new QToolButton(this);
    next->setText(QStringLiteral("▶"));
    next->setToolTip(QStringLiteral("次を検索"));
    auto* done = new QPushButton(QStringLiteral("完了"), this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(search_, 1);
    top->addWidget(previous);
    top->addWidget(next);
    top->addWidget(count_);
    top->addWidget(caseBox_);
    if (!panel) {
        replaceBox_ = new QCheckBox(QStringLiteral("置換"), this);
        top->addWidget(replaceBox_);
        connect(replaceBox_, &QCheckBox::toggled, this, &FindBar::setReplaceShown);
    }
    top->addWidget(done);

    auto* replaceOne = new QPushButton(QStringLiteral("置換"), replaceRow_);
    auto* replaceAll = new QPushButton(QStringLiteral("すべてを置換"), replaceRow_);
    auto* replaceFind = new QPushButton(QStringLiteral("置換して検索"), replaceRow_);
    auto* bottom = new QHBoxLayout(replaceRow_);
    bottom->setContentsMargins(0, 0, 0, 0);
    replace_->setParent(replaceRow_);
    bottom->addWidget(replace_, 1);
    bottom->addWidget(replaceOne);
    bottom->addWidget(replaceAll);
    bottom->addWidget(replaceFind);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(panel ? 0 : 6, 3, panel ? 0 : 6, 3);
    rows->setSpacing(3);
    rows->addLayout(top);
    rows->addWidget(replaceRow_);
    replaceRow_->setVisible(panel);

    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        finder_->setFindString(text);
        if (finder_->isIncrementalSearchingEnabled()) finder_->findIncrementally();
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        finder_->setFindString(search_->text());
        const bool back = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        finder_->findNext(back);
    });
    connect(replace_, &QLineEdit::textChanged, finder_, &TextFinder::setReplaceString);
    connect(caseBox_, &QCheckBox::toggled, this, [this](bool on) { finder_->setIgnoresCase(!on); });
    connect(previous, &QToolButton::clicked, this, [this] { finder_->findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { finder_->findNext(false); });
    connect(replaceOne, &QPushButton::clicked, finder_, &TextFinder::replace);
    connect(replaceAll, &QPushButton::clicked, finder_, &TextFinder::replaceAll);
    connect(replaceFind, &QPushButton::clicked, finder_, &TextFinder::replaceAndFind);
    connect(done, &QPushButton::clicked, finder_, &TextFinder::hideInterface);
    connect(finder_, &TextFinder::countChanged, this, &FindBar::showCount);
    connect(finder_, &TextFinder::replacedAll, this, [this](int count) {
        count_->setText(QStringLiteral("%1 件を置換しました").arg(count));
    });
    connect(finder_, &TextFinder::findStringChanged, this, [this](const QString& text) {
        if (search_->text() != text) search_->setText(text);
    });
    search_->installEventFilter(this);
    replace_->installEventFilter(this);
}

void FindBar::setReplaceShown(bool on) {
    replaceRow_->setVisible(on || panel_);
    if (replaceBox_ && replaceBox_->isChecked() != on) replaceBox_->setChecked(on);
}

bool FindBar::isReplaceShown() const {
    return replaceRow_->isVisibleTo(const_cast<FindBar*>(this));
}

void FindBar::focusSearch() {
    search_->setFocus();
    search_->selectAll();
}

void FindBar::showCount(int count) {
    if (count < 0)
        count_->clear();
    else if (count == 0)
        count_->setText(QStringLiteral("見つかりません"));
    else if (count >= TextFinder::kCountCap)
        count_->setText(QStringLiteral("%1 件以上").arg(TextFinder::kCountCap));
    else
        count_->setText(QStringLiteral("%1 件").arg(count));
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finder_->hideInterface();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        finder_->hideInterface();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace appkit
