// A copy of a document taken in two steps, so that a long export or print can report its progress
// in between: the snapshot reads everything of the document that its copy needs (the text with its
// formats, the pictures its images name, the document's own settings and the extra formats of its
// paragraphs' layouts); copy() then builds the copy from the snapshot alone, so the document may
// change or be deleted meanwhile. Each step takes about half of what QTextDocument::clone takes,
// and the copy holds what the clone holds.
//
// Both steps go in pieces, so that a document of many tables does not hold the progress dialog for
// a second: the text is read as a run of fragments, each over whole items of the top level
// (paragraphs and whole tables; a list is never split between two), and the copy inserts them
// one after the other. Each piece after the first begins with the paragraph separator that ends
// the piece before it, so the pieces hold the very characters, with their formats, of the
// document's one fragment, and inserted in a row they build what inserting that one fragment
// builds.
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

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace richtext {

// Of an export's progress, the share that the snapshot of the document and the copy made from it
// take together before the pages are laid out; the snapshot takes half of it.
constexpr double kCopyShare = 0.05;
constexpr double kSnapshotShare = kCopyShare / 2;

class DocumentSnapshot {
public:
    // How far a step got, from 0 to 1; answering false stops it.
    using Progress = std::function<bool(double fraction)>;

    // A piece holds whole items of the top level up to about this cost: a character costs 1, a
    // paragraph (a table's cell is at least one) kParagraphCost more. A piece of a document of
    // many tables takes some 5 to 20 ms to read and as long to insert, one of plain text less.
    static constexpr int kPieceCost = 40'000;
    static constexpr int kParagraphCost = 16;

    // Reads the whole document at once.
    explicit DocumentSnapshot(const QTextDocument& document, int pieceCost = kPieceCost);

    // Reads the document piece by piece, the progress heard before the first and between two.
    // A report lets the event loop run: when the document changed meanwhile, the reading starts
    // again (after two such starts the third reads the document at once), so the snapshot holds
    // one version of it. Null when the progress stopped it or the document was deleted.
    static std::unique_ptr<DocumentSnapshot>
    take(const QTextDocument* document, const Progress& progress, int pieceCost = kPieceCost);

    // The copy, its pieces inserted one by one with the progress heard after each (the last time
    // once the copy is whole); null when the progress stopped it.
    std::unique_ptr<QTextDocument> copy(const Progress& progress = {}) const;

    // How many pieces the text was read in.
    int pieceCount() const { return int(pieces_.size()); }

private:
    DocumentSnapshot() = default;
    // Reads the text piece by piece, calling `between` between two pieces (with the share of the
    // text read), then the document's settings; false when `between` said stop.
    bool read(const QTextDocument& document, int pieceCost,
              const std::function<bool(double)>& between);
    void readSettings(const QTextDocument& document);

    std::vector<QTextDocumentFragment> pieces_;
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
