// A copy of a document taken in two steps, so that a long export or print can report its progress
// in between: the snapshot reads everything of the document that its copy needs (the text with its
// formats, the pictures its images name, the document's own settings and the extra formats of its
// paragraphs' layouts); copy() then builds the copy from the snapshot alone, so the document may
// change or be deleted meanwhile. Each step takes about half of what QTextDocument::clone takes,
// and the copy holds what the clone holds.
#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace richtext {

class DocumentSnapshot {
public:
    explicit DocumentSnapshot(const QTextDocument& document);

    std::unique_ptr<QTextDocument> copy() const;

private:
    QTextDocumentFragment content_;
    bool empty_ = true;
    QTextBlockFormat emptyBlockFormat_;
    QTextCharFormat emptyCharFormat_;
    QTextFrameFormat rootFrameFormat_;
    QString title_;
    QString url_;
    QString cssMedia_;
    QSizeF pageSize_;
    qreal indentWidth_ = 0;
    QTextOption textOption_;
    QFont font_;
    QString styleSheet_;
    QTextDocument::ResourceProvider resourceProvider_;
    std::vector<std::pair<QUrl, QVariant>> pictures_;
    // The paragraphs (by number) whose layouts carry extra formats, with those formats.
    std::vector<std::pair<int, QList<QTextLayout::FormatRange>>> layoutFormats_;
};

} // namespace richtext
