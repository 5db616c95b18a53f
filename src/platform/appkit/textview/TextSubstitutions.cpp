/*
 * Rewrites or formats text just after it is typed, and handles the blanks around whole words that
 * are deleted or inserted. One object per view, a child of that view, listens to its textTyped
 * signal, so each handler runs with the character already in the document and the caret right
 * behind it. Quotes, dashes and table replacements are tried in that order and the first that
 * applies ends the handling; otherwise a character that ends a word starts link detection and then
 * spelling correction. The two free functions at the end keep no state and work on the cursor they
 * are given.
 */
#include "platform/appkit/textview/TextSubstitutions.h"

#include "platform/appkit/textview/SpellChecker.h"
#include "platform/appkit/textview/TextViewWidget.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <optional>

namespace appkit {

namespace {

// Both are UTF-16 literals; the length of from decides how many characters before the caret are
// compared.
struct Replacement {
    const char16_t* from;
    const char16_t* to;
};

// Replaced as soon as their last character is typed.
constexpr std::array<Replacement, 4> kReplacements{{
    {u"(c)", u"\u00a9"},
    {u"(r)", u"\u00ae"},
    {u"(tm)", u"\u2122"},
    {u"...", u"\u2026"},
}};

// A null character is not blank, so callers that treat the document's edge like a blank test
// isNull() themselves.
bool isBlank(QChar c) {
    return c.isSpace() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
           c == QChar(QChar::Nbsp);
}

// Characters that end a word as they are typed.
bool endsWord(QChar c) {
    // The apostrophe is missing from the list below, so typing "don't" does not end a word
    // halfway.
    if (isBlank(c)) return true;
    switch (c.unicode()) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')':
    case ']':
    case '}':
    // Asked about only while quote substitution is off: when it is on, handleTyped returns before
    // it gets here.
    case '"':
    case 0x201d: // ”
    case 0x3001: // 、
    case 0x3002: // 。
        return true;
    default:
        return false;
    }
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Gives a null QChar outside the text. characterCount() includes the final paragraph separator, so
// that last position reads as null too, and callers can look one step past either edge without
// checking first.
QChar charAt(const QTextDocument* doc, int position) {
    if (position < 0 || position >= doc->characterCount() - 1) return QChar();
    return doc->characterAt(position);
}

// The text [from, to) of the document.
QString textOf(QTextDocument* doc, int from, int to) {
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // selectedText() has one QChar for each document position (a paragraph break comes as U+2029),
    // so offsets into this string can be added to from.
    return c.selectedText();
}

// The address a finished word links to. Link detection takes web addresses; data detection takes
// e-mail addresses and telephone numbers (a leading 0 or an international "+", groups joined by
// "-" or ".", 9 to 15 digits, so that dates such as 2027-01-04 stay text).
std::optional<QString> linkFor(const QString& token, bool links, bool data) {
    if (links) {
        const bool web = token.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         token.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        const bool www = token.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        if (web && token.size() >= 9) return token;
        if (www && token.size() >= 6) return QStringLiteral("http://") + token;
    }
    if (!data) return std::nullopt;
    static const QRegularExpression mail(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"));
    if (mail.match(token).hasMatch()) return QStringLiteral("mailto:") + token;
    static const QRegularExpression phone(
        QStringLiteral("^(\\+\\d{1,3}[-.]?|0)\\d{1,4}([-.]\\d{1,4}){1,4}$"));
    // The pattern alone would take as few as 3 digits ("01-2") or more than 20, hence the count.
    // "012-345-6789" matches with 10 digits and passes.
    if (phone.match(token).hasMatch()) {
        qsizetype digits = 0;
        for (QChar c : token)
            digits += c.isDigit() ? 1 : 0;
        if (digits >= 9 && digits <= 15) {
            QString number = token;
            // Dots are dropped and hyphens stay: "012.345.6789" gives the number 0123456789.
            number.remove(QLatin1Char('.'));
            return QStringLiteral("tel:") + number;
        }
    }
    return std::nullopt;
}

} // namespace

TextSubstitutions::TextSubstitutions(TextViewWidget* view) : QObject(view), view_(view) {
    setObjectName(QStringLiteral("velmarin-text-substitutions"));
    connect(view, &TextViewWidget::textTyped, this, &TextSubstitutions::handleTyped);
}

TextSubstitutions* TextSubstitutions::of(TextViewWidget* view) {
    if (!view) return nullptr;
    // Looking first keeps it to one object per view; a second would be connected to textTyped as
    // well and handle each character twice.
    if (TextSubstitutions* existing = find(view)) return existing;
    return new TextSubstitutions(view);
}

TextSubstitutions* TextSubstitutions::find(const TextViewWidget* view) {
    return view ? view->findChild<TextSubstitutions*>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool TextSubstitutions::isOn(const TextViewWidget* view, Feature feature) {
    // Asking does not create the object: a view that never had one, or a null view, answers false.
    const TextSubstitutions* s = find(view);
    return s && s->isEnabled(feature);
}

void TextSubstitutions::replaceRange(int from, int to, const QString& text) {
    QTextCursor c(view_->document());
    // charFormat() describes the character before the cursor, so the cursor must stand at from + 1
    // to read the format of the character at from. This needs a range that is not empty.
    c.setPosition(from + 1);
    const QTextCharFormat format = c.charFormat();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.beginEditBlock();
    c.insertText(text, format);
    c.endEditBlock();
}

void TextSubstitutions::handleTyped(const QString& text) {
    // Only single characters count; longer text, such as a composed phrase, is left as it is.
    if (text.size() != 1 || view_->isReadOnly()) return;
    const QTextCursor caret = view_->textCursor();
    if (caret.hasSelection()) return;
    const int position = caret.position();
    const QChar typed =
        text.at(0) == QLatin1Char('\r') ? QChar(QChar::ParagraphSeparator) : text.at(0);
    if (on_[QuoteSubstitution] && substituteQuote(position, typed)) return;
    if (on_[DashSubstitution] && typed == QLatin1Char('-') && substituteDash(position)) return;
    if (on_[TextReplacement] && replaceFromTable(position)) return;
    // The typed character lies just before the caret, so position - 1 is where the word's
    // terminator stands.
    if (endsWord(typed)) wordEnded(position - 1);
}

bool TextSubstitutions::substituteQuote(int caret, QChar typed) {
    const bool dbl = typed == QLatin1Char('"');
    if (!dbl && typed != QLatin1Char('\'')) return false;
    QTextDocument* doc = view_->document();
    // The typed quote is at caret - 1, so its neighbour is at caret - 2. At the very start of the
    // document that is -1, which reads as null and makes the quote an opening one.
    const QChar before = charAt(doc, caret - 2);
    // Opening after nothing, a blank or an opening bracket or quote; closing (and apostrophe)
    // after anything else.
    const bool opening = before.isNull() || isBlank(before) ||
                         QStringLiteral("([{<\u201c\u2018-\u2014\u3000").contains(before);
    // After "say " a double quote becomes U+201C, after "word" U+201D; the single quote in "don't"
    // becomes U+2019. A hyphen or em dash before the quote also makes it an opening one.
    const QChar quote =
        dbl ? (opening ? QChar(0x201c) : QChar(0x201d)) : (opening ? QChar(0x2018) : QChar(0x2019));
    replaceRange(caret - 1, caret, QString(quote));
    return true;
}

bool TextSubstitutions::substituteDash(int caret) {
    QTextDocument* doc = view_->document();
    // The second hyphen completes the pair and both become one em dash. A third finds the em dash
    // before it and stays a hyphen until a fourth follows.
    if (charAt(doc, caret - 2) != QLatin1Char('-')) return false;
    replaceRange(caret - 2, caret, QString(QChar(0x2014)));
    return true;
}

bool TextSubstitutions::replaceFromTable(int caret) {
    QTextDocument* doc = view_->document();
    for (const Replacement& r : kReplacements) {
        const QString from = QString::fromUtf16(r.from);
        const int start = caret - static_cast<int>(from.size());
        // The pattern is longer than the text before the caret, and a negative position must not
        // reach textOf.
        if (start < 0) continue;
        // Case is ignored, so "(C)" and "(TM)" are replaced as well.
        if (textOf(doc, start, caret).compare(from, Qt::CaseInsensitive) != 0) continue;
        replaceRange(start, caret, QString::fromUtf16(r.to));
        return true;
    }
    return false;
}

void TextSubstitutions::wordEnded(int terminator) {
    // Links wait for a blank because ".", ":" and "?" also occur inside addresses. Detection goes
    // first: it changes only formats, so terminator is still right for the correction, which may
    // change the text's length.
    if ((on_[LinkDetection] || on_[DataDetection]) &&
        isBlank(charAt(view_->document(), terminator)))
        detectLink(terminator);
    if (on_[SpellingCorrection]) correctSpelling(terminator);
}

void TextSubstitutions::detectLink(int terminator) {
    QTextDocument* doc = view_->document();
    int start = terminator;
    while (start > 0 && !isBlank(charAt(doc, start - 1)))
        --start;
    // Closing punctuation is peeled off from the end one by one, so a token ending in ")," loses
    // both characters. A token of nothing else becomes empty and is dropped.
    int end = terminator;
    // Punctuation that closes a sentence is not part of the address.
    while (end > start && QStringLiteral(".,;:!?)]}\"'\u201d\u2019").contains(charAt(doc, end - 1)))
        --end;
    if (end <= start) return;
    const std::optional<QString> href =
        linkFor(textOf(doc, start, end), on_[LinkDetection], on_[DataDetection]);
    if (!href) return;
    QTextCursor c(doc);
    // One past the start, to read the format of the token's first character.
    c.setPosition(start + 1);
    if (c.charFormat().isAnchor()) return; // already a link
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(*href);
    link.setFontUnderline(true);
    link.setForeground(QColor(0x00, 0x5a, 0xd6));
    c.beginEditBlock();
    // Merging sets only the link's properties; font and size of the text stay.
    c.mergeCharFormat(link);
    c.endEditBlock();
    // What is typed after the link is plain text again.
    QTextCharFormat plain = view_->currentCharFormat();
    // Typing goes on in the current format, which may have taken over the link's. The properties
    // are cleared, not set to a colour, so the text falls back to its defaults.
    if (plain.isAnchor()) {
        plain.setAnchor(false);
        plain.clearProperty(QTextFormat::AnchorHref);
        plain.clearProperty(QTextFormat::TextUnderlineStyle);
        plain.clearProperty(QTextFormat::ForegroundBrush);
        view_->setCurrentCharFormat(plain);
    }
}

void TextSubstitutions::correctSpelling(int terminator) {
    QTextDocument* doc = view_->document();
    int start = terminator;
    while (start > 0 && isWordChar(charAt(doc, start - 1)))
        --start;
    // No word stands right before the terminator, as with a blank typed after a comma.
    if (start == terminator) return;
    // Judge the word as spell checking would: within its token, with addresses left alone.
    int tokenStart = start;
    while (tokenStart > 0 && !isBlank(charAt(doc, tokenStart - 1)))
        --tokenStart;
    const QString token = textOf(doc, tokenStart, terminator);
    const std::vector<WordSpan> words = checkableWords(token);
    if (words.empty()) return;
    const WordSpan last = words.back();
    // The last checkable word must reach up to the terminator, or it is not the one just finished.
    // With tokenStart 10, last.start 0 and last.length 4, only terminator 14 passes.
    if (tokenStart + last.start + last.length != terminator) return;
    const QString word = token.mid(last.start, last.length);
    const std::optional<QString> fix = SpellDictionary::shared().strongCorrection(word);
    // Without a different word there is no edit, and so no empty undo step.
    if (!fix || *fix == word) return;
    replaceRange(tokenStart + last.start, terminator, *fix);
}

// ---------------------------------------------------------------------------------------------

bool expandForSmartDelete(QTextCursor& selection) {
    // On true the selection has grown by one blank; on false it is untouched.
    if (!selection.hasSelection()) return false;
    QTextDocument* doc = selection.document();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    const QChar first = charAt(doc, from);
    const QChar last = charAt(doc, to - 1);
    const QChar before = charAt(doc, from - 1);
    const QChar after = charAt(doc, to);
    // Only whole words: the selection starts and ends on word characters at word boundaries.
    if (!isWordChar(first) || !isWordChar(last)) return false;
    if (isWordChar(before) || isWordChar(after)) return false;
    // Only the plain space counts here; tabs and no-break spaces are never taken along.
    const bool blankBefore = before == QLatin1Char(' ');
    const bool blankAfter = after == QLatin1Char(' ');
    const bool edgeBefore = before.isNull() || before == QChar::ParagraphSeparator;
    const bool edgeAfter = after.isNull() || after == QChar::ParagraphSeparator;
    const bool punctuationAfter = !after.isNull() && after.isPunct();
    // In "one two three" with "two" selected, [4, 7) becomes [3, 7) and "one three" remains.
    // Before a full stop, "one two." becomes "one.".
    if (blankBefore && (blankAfter || edgeAfter || punctuationAfter)) {
        selection.setPosition(to);
        selection.setPosition(from - 1, QTextCursor::KeepAnchor);
        return true;
    }
    // At a paragraph's start the blank after the word goes instead: "one two" without "one" leaves
    // "two", not " two".
    if (blankAfter && edgeBefore) {
        selection.setPosition(from);
        selection.setPosition(to + 1, QTextCursor::KeepAnchor);
        return true;
    }
    return false;
}

// Expects [from, to) to be the text just inserted, and leaves the cursor behind it, before a blank
// added at its end. It opens no edit block; the caller's block keeps insertion and blanks
// together.
int fixBlanksAroundInsertion(QTextCursor& cursor, int from, int to) {
    QTextDocument* doc = cursor.document();
    if (to <= from) return 0;
    int added = 0;
    const QChar firstInserted = charAt(doc, from);
    const QChar lastInserted = charAt(doc, to - 1);
    // Only text that itself starts or ends with a word character, next to a Latin word.
    auto latin = [](QChar c) { return isWordChar(c) && c.script() == QChar::Script_Latin; };
    // The end is done first, so that from still holds for the start. "mid" put into "foobar" at 3
    // gives "foomidbar" with to = 6; blanks go in at 6 and then at 3, which makes "foo mid bar",
    // moves to to 7 and returns 2. Digits and underscores have no Latin script and get no blank.
    if (latin(lastInserted) && latin(charAt(doc, to))) {
        QTextCursor c(doc);
        c.setPosition(to);
        c.insertText(QStringLiteral(" "));
        ++added;
    }
    if (latin(firstInserted) && latin(charAt(doc, from - 1))) {
        QTextCursor c(doc);
        c.setPosition(from);
        c.insertText(QStringLiteral(" "));
        ++added;
        ++to;
    }
    cursor.setPosition(to);
    return added;
}

} // namespace appkit
