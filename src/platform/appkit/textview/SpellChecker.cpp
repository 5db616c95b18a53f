#include "platform/appkit/textview/SpellChecker.h"

#include "platform/appkit/textview/TextViewWidget.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <hunspell.h>

#include <algorithm>

namespace appkit {

namespace {

// The layer of the editor's extra selections that holds the spelling underlines.
constexpr int kSpellingLayer = 0;

bool isLatinLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// A token (run without blanks) that is an address of the web or of mail: its words are not words.
bool isAddress(QStringView token) {
    return token.contains(QLatin1String("://")) ||
           token.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           token.contains(QLatin1Char('@'));
}

// What a paragraph found the last time its text was checked.
class SpellBlockData : public QTextBlockUserData {
public:
    // The text the findings are of. A paragraph's revision number moves only while the document
    // records undo steps, so the text itself tells whether the findings still hold.
    QString text;
    bool valid = false;
    std::vector<WordSpan> misspelt; // positions within the paragraph
};

SpellBlockData* checkedBlock(QTextBlock block) {
    auto* data = dynamic_cast<SpellBlockData*>(block.userData());
    if (!data) {
        if (block.userData()) return nullptr; // another feature's data; leave it alone
        data = new SpellBlockData;
        block.setUserData(data);
    }
    const QString text = block.text();
    if (!data->valid || data->text != text) {
        data->misspelt.clear();
        SpellDictionary& dictionary = SpellDictionary::shared();
        for (const WordSpan& w : checkableWords(text))
            if (!dictionary.isCorrect(text.mid(w.start, w.length))) data->misspelt.push_back(w);
        data->text = text;
        data->valid = true;
    }
    return data;
}

// Paragraphs longer than this are checked only where they are visible, and nothing of them is
// kept: one huge paragraph must not be checked whole on each keystroke.
constexpr int kLongParagraph = 8192;

// The misspelt words of the paragraph that lie in [from, to) (positions in the paragraph).
std::vector<WordSpan> misspeltIn(QTextBlock block, int from, int to) {
    if (block.length() <= kLongParagraph) {
        SpellBlockData* data = checkedBlock(block);
        return data ? data->misspelt : std::vector<WordSpan>();
    }
    const QString text = block.text();
    const int n = static_cast<int>(text.size());
    // The slice, widened to whole tokens.
    int start = std::clamp(from - 64, 0, n);
    int end = std::clamp(to + 64, start, n);
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < n && !text[end].isSpace())
        ++end;
    std::vector<WordSpan> out;
    SpellDictionary& dictionary = SpellDictionary::shared();
    for (WordSpan w : checkableWords(text.mid(start, end - start))) {
        w.start += start;
        if (!dictionary.isCorrect(text.mid(w.start, w.length))) out.push_back(w);
    }
    return out;
}

// Damerau-style test: b is a with two neighbouring letters swapped, or with one letter doubled
// or undoubled.
bool isTypingSlip(const QString& a, const QString& b) {
    if (a.size() == b.size()) {
        int first = -1;
        for (int i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                first = i;
                break;
            }
        if (first < 0 || first + 1 >= a.size()) return false;
        if (a[first] != b[first + 1] || a[first + 1] != b[first]) return false;
        return a.mid(first + 2) == b.mid(first + 2);
    }
    const QString& longer = a.size() > b.size() ? a : b;
    const QString& shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1) return false;
    for (int i = 0; i < longer.size(); ++i) {
        if (i < shorter.size() && longer[i] == shorter[i]) continue;
        // longer[i] is the extra letter: it must double its neighbour.
        const bool doubled = (i > 0 && longer[i] == longer[i - 1]) ||
                             (i + 1 < longer.size() && longer[i] == longer[i + 1]);
        return doubled && longer.mid(i + 1) == shorter.mid(i);
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

SpellDictionary& SpellDictionary::shared() {
    static SpellDictionary dictionary;
    return dictionary;
}

SpellDictionary::SpellDictionary() {
    for (const char* dir :
         {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"}) {
        const QString base = QString::fromLatin1(dir) + QStringLiteral("/en_US");
        if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
            QFileInfo::exists(base + QStringLiteral(".dic"))) {
            handle_ = Hunspell_create((base + QStringLiteral(".aff")).toLocal8Bit().constData(),
                                      (base + QStringLiteral(".dic")).toLocal8Bit().constData());
            break;
        }
    }
}

SpellDictionary::~SpellDictionary() {
    if (handle_) Hunspell_destroy(static_cast<Hunhandle*>(handle_));
}

bool SpellDictionary::isCorrect(const QString& word) {
    if (!handle_ || word.isEmpty()) return true;
    if (ignored_.contains(word)) return true;
    const auto it = known_.constFind(word);
    if (it != known_.constEnd()) return *it;
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    const bool ok = Hunspell_spell(static_cast<Hunhandle*>(handle_), plain.toUtf8().constData());
    if (known_.size() > 200000) known_.clear();
    known_.insert(word, ok);
    return ok;
}

QStringList SpellDictionary::suggestions(const QString& word, int max) {
    QStringList out;
    if (!handle_ || word.isEmpty()) return out;
    char** list = nullptr;
    QString plain = word;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    auto* h = static_cast<Hunhandle*>(handle_);
    const int n = Hunspell_suggest(h, &list, plain.toUtf8().constData());
    for (int i = 0; i < n && out.size() < max; ++i)
        out << QString::fromUtf8(list[i]);
    Hunspell_free_list(h, &list, n);
    return out;
}

std::optional<QString> SpellDictionary::strongCorrection(const QString& word) {
    if (!handle_ || isCorrect(word)) return std::nullopt;
    const QStringList all = suggestions(word, 20);
    if (all.isEmpty()) return std::nullopt;
    if (all.size() == 1 && !all.first().contains(QLatin1Char(' '))) return all.first();
    if (isTypingSlip(word, all.first())) return all.first();
    return std::nullopt;
}

void SpellDictionary::ignore(const QString& word) {
    ignored_.insert(word);
}

std::vector<WordSpan> checkableWords(const QString& text) {
    std::vector<WordSpan> words;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        // One token: a run without blanks.
        while (i < n && text[i].isSpace())
            ++i;
        const int tokenStart = i;
        while (i < n && !text[i].isSpace())
            ++i;
        const QStringView token = QStringView(text).mid(tokenStart, i - tokenStart);
        if (token.isEmpty() || isAddress(token)) continue;
        int j = 0;
        const int m = static_cast<int>(token.size());
        while (j < m) {
            if (!isLatinLetter(token[j])) {
                ++j;
                continue;
            }
            const int start = j;
            while (j < m && (isLatinLetter(token[j]) ||
                             (isApostrophe(token[j]) && j + 1 < m && isLatinLetter(token[j + 1]))))
                ++j;
            const bool touchesDigit =
                (start > 0 &&
                 (token[start - 1].isDigit() || token[start - 1] == QLatin1Char('_'))) ||
                (j < m &&
                 (token[j].isDigit() || token[j] == QLatin1Char('_') || token[j].isLetter()));
            // A Latin run joined to letters of another script on the right, or to digits, is
            // not a word of its own (a code, a name); one joined on the left is checked.
            if (!touchesDigit && j - start > 1) words.push_back({tokenStart + start, j - start});
        }
    }
    return words;
}

// ---------------------------------------------------------------------------------------------

SpellChecker::SpellChecker(TextViewWidget* view)
    : QObject(view), view_(view), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("velmarin-spell-checker"));
    timer_->setSingleShot(true);
    timer_->setInterval(120);
    connect(timer_, &QTimer::timeout, this, &SpellChecker::checkNow);
    connect(view, &QTextEdit::textChanged, this, &SpellChecker::schedule);
    connect(view, &QTextEdit::cursorPositionChanged, this, &SpellChecker::schedule);
    connect(view, &TextViewWidget::visibleAreaChanged, this, &SpellChecker::schedule);
    // A check pending for the replaced document starts again on the new one.
    connect(view, &TextViewWidget::documentReplaced, this, [this] {
        timer_->stop();
        schedule();
    });
}

SpellChecker* SpellChecker::of(TextViewWidget* view) {
    if (!view) return nullptr;
    if (SpellChecker* existing = find(view)) return existing;
    return new SpellChecker(view);
}

SpellChecker* SpellChecker::find(const TextViewWidget* view) {
    return view ? view->findChild<SpellChecker*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SpellChecker::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (on) {
        checkNow();
    } else {
        timer_->stop();
        view_->setExtraSelectionLayer(kSpellingLayer, {});
    }
}

void SpellChecker::schedule() {
    if (enabled_) timer_->start();
}

void SpellChecker::checkNow() {
    timer_->stop();
    if (!enabled_) return;
    QTextDocument* doc = view_->document();
    const auto [first, last] = view_->visiblePositionRange();
    const QTextCursor caret = view_->textCursor();
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wavy.setUnderlineColor(QColor(Qt::red));
    const QTextBlock end = doc->findBlock(last).next();
    for (QTextBlock block = doc->findBlock(first); block.isValid() && block != end;
         block = block.next()) {
        const int from = std::max(0, first - block.position());
        const int to = std::min(block.length(), last - block.position() + 1);
        for (const WordSpan& w : misspeltIn(block, from, to)) {
            const int wordFrom = block.position() + w.start;
            const int wordTo = wordFrom + w.length;
            // The word being typed is judged once it is finished.
            if (!caret.hasSelection() && caret.position() == wordTo) continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(doc);
            mark.cursor.setPosition(wordFrom);
            mark.cursor.setPosition(wordTo, QTextCursor::KeepAnchor);
            mark.format = wavy;
            marks.append(mark);
        }
    }
    view_->setExtraSelectionLayer(kSpellingLayer, marks);
}

bool SpellChecker::misspeltWordAt(int position, QTextCursor* word) const {
    const QTextBlock block = view_->document()->findBlock(position);
    if (!block.isValid()) return false;
    const int offset = position - block.position();
    for (const WordSpan& w : misspeltIn(block, offset, offset + 1)) {
        if (offset < w.start || offset > w.start + w.length) continue;
        if (word) {
            *word = QTextCursor(view_->document());
            word->setPosition(block.position() + w.start);
            word->setPosition(block.position() + w.start + w.length, QTextCursor::KeepAnchor);
        }
        return true;
    }
    return false;
}

void SpellChecker::addSuggestions(QMenu* menu, int position) {
    QTextCursor word;
    if (!menu || !misspeltWordAt(position, &word)) return;
    QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const QString text = word.selectedText();
    const QStringList list = SpellDictionary::shared().suggestions(text);
    if (list.isEmpty()) {
        auto* none = new QAction(QStringLiteral("候補なし"), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    for (const QString& suggestion : list) {
        auto* action = new QAction(suggestion, menu);
        QPointer<TextViewWidget> view = view_;
        const int from = word.selectionStart();
        const int to = word.selectionEnd();
        const std::uint64_t generation = view_->documentGeneration();
        connect(action, &QAction::triggered, this, [view, from, to, suggestion, text, generation] {
            // The positions are of the document the menu was made for.
            if (!view || view->isReadOnly() || view->documentGeneration() != generation) return;
            QTextCursor c(view->document());
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            if (c.selectedText() != text) return; // the text changed while the menu was open
            c.beginEditBlock();
            c.insertText(suggestion);
            c.endEditBlock();
        });
        menu->insertAction(before, action);
    }
    auto* ignore = new QAction(QStringLiteral("スペルを無視"), menu);
    connect(ignore, &QAction::triggered, this, [this, text] {
        SpellDictionary::shared().ignore(text);
        // The paragraphs' findings no longer hold: forget them all.
        for (QTextBlock b = view_->document()->begin(); b.isValid(); b = b.next())
            if (auto* data = dynamic_cast<SpellBlockData*>(b.userData())) data->valid = false;
        checkNow();
    });
    menu->insertAction(before, ignore);
    menu->insertSeparator(before);
}

} // namespace appkit
