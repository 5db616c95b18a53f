#pragma once
// The character and line counts of a text view's document, kept until its text changes. A
// change serial grows with every change of the document's contents (and when the view is given
// another document); the counts are taken again from the plain text only when the serial moved
// since they were last taken, so asking for them while nothing changed costs nothing.

#include <QObject>
#include <QPointer>

#include <cstdint>

class QTextDocument;
class QTextEdit;

namespace rt {

class TextCounts : public QObject {
public:
    explicit TextCounts(QTextEdit* view);

    // Grows whenever the text may have changed; equal values mean the same text.
    std::uint64_t changeSerial() const;
    // Characters (code points) of the plain text.
    std::int64_t length() const;
    // Line breaks in the plain text (a paragraph's end counts one, as the plain text has it).
    std::int64_t lineBreaks() const;

private:
    void follow() const;
    void recount() const;

    QPointer<QTextEdit> view_;
    mutable QPointer<QTextDocument> watched_;
    mutable std::uint64_t serial_ = 1;
    mutable std::uint64_t countedSerial_ = 0;
    mutable std::int64_t length_ = 0;
    mutable std::int64_t lineBreaks_ = 0;
};

} // namespace rt
