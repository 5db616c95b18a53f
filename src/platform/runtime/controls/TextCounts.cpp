#include "platform/runtime/controls/TextCounts.h"

#include "platform/richtext/TableChain.h"

#include <QTextDocument>
#include <QTextEdit>

namespace rt {

TextCounts::TextCounts(QTextEdit* view) : view_(view) {
    follow();
}

// The view may have been given another document since the last question: the serial moves and
// the new document's changes are watched from then on.
void TextCounts::follow() const {
    QTextDocument* doc = view_ ? view_->document() : nullptr;
    if (doc && watched_ == doc) return;
    if (watched_) QObject::disconnect(watched_, nullptr, this, nullptr);
    watched_ = doc;
    ++serial_;
    if (!doc) return;
    auto* self = const_cast<TextCounts*>(this);
    auto bump = [self] { ++self->serial_; };
    QObject::connect(doc, &QTextDocument::contentsChange, self, bump);
    QObject::connect(doc, &QTextDocument::contentsChanged, self, bump);
}

std::uint64_t TextCounts::changeSerial() const {
    follow();
    return serial_;
}

void TextCounts::recount() const {
    const std::uint64_t now = changeSerial();
    if (now == countedSerial_) return;
    const QString plain = watched_ ? richtext::plainText(watched_.data()) : QString();
    std::int64_t points = 0, breaks = 0;
    const QChar* p = plain.constData();
    const QChar* end = p + plain.size();
    while (p < end) {
        if (*p == u'\n') ++breaks;
        // A surrogate pair is one character.
        p += (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate()) ? 2 : 1;
        ++points;
    }
    length_ = points;
    lineBreaks_ = breaks;
    countedSerial_ = now;
}

std::int64_t TextCounts::length() const {
    recount();
    return length_;
}

std::int64_t TextCounts::lineBreaks() const {
    recount();
    return lineBreaks_;
}

} // namespace rt
