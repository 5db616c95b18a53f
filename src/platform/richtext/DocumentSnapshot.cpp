#include "platform/richtext/DocumentSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

namespace richtext {

namespace {

// The document's text from `from` to `to` as one fragment, as QTextDocumentFragment(document)
// takes all of it.
QTextDocumentFragment fragmentOf(const QTextDocument& document, int from, int to) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return QTextDocumentFragment(cursor);
}

} // namespace

DocumentSnapshot::DocumentSnapshot(const QTextDocument& document, int pieceCost) {
    read(document, pieceCost, [](double) { return true; });
}

std::unique_ptr<DocumentSnapshot> DocumentSnapshot::take(const QTextDocument* document,
                                                         const Progress& progress, int pieceCost) {
    const QPointer<const QTextDocument> alive(document);
    auto goOn = [&](double fraction) { return !progress || progress(fraction); };
    if (!goOn(0) || !alive) return nullptr;
    std::unique_ptr<DocumentSnapshot> snapshot(new DocumentSnapshot);
    // A document that keeps changing while it is read is read at once the third time, as it is
    // then, without reports: the export ends however busy the document is.
    double heard = 0;
    for (int attempt = 1; attempt < 3; ++attempt) {
        bool changed = false;
        bool stopped = false;
        QObject watcher;
        QObject::connect(alive.data(), &QTextDocument::contentsChanged, &watcher,
                         [&changed] { changed = true; });
        const bool read = snapshot->read(*alive, pieceCost, [&](double share) {
            // The bar stays where it was while a changed document is read again up to there.
            heard = std::max(heard, share);
            stopped = !goOn(heard) || !alive;
            return !stopped && !changed;
        });
        if (read) return snapshot;
        if (stopped) return nullptr;
    }
    snapshot->read(*alive, pieceCost, [](double) { return true; });
    return snapshot;
}

bool DocumentSnapshot::read(const QTextDocument& document, int pieceCost,
                            const std::function<bool(double)>& between) {
    pieces_.clear();
    pictures_.clear();
    layoutFormats_.clear();
    empty_ = document.isEmpty();
    std::vector<QString> pictureNames;
    if (empty_) {
        const QTextCursor start(const_cast<QTextDocument*>(&document));
        emptyBlockFormat_ = start.blockFormat();
        emptyCharFormat_ = start.blockCharFormat();
    } else {
        // The pictures live in the document's resources, which the fragments do not carry. A
        // document has few formats however many runs, so each format is looked at once.
        QSet<int> formatsSeen;
        QSet<QString> picturesSeen;
        // Where the last item of the lists met so far begins: a piece ends after it, as a list
        // split between two pieces would be copied as two lists.
        int listsEnd = -1;
        int cost = 0;
        auto visit = [&](const QTextBlock& block) {
            cost += block.length() + kParagraphCost;
            if (const QTextLayout* layout = block.layout(); layout && !layout->formats().isEmpty())
                layoutFormats_.emplace_back(block.blockNumber(), layout->formats());
            if (const QTextList* list = block.textList())
                listsEnd = std::max(listsEnd, list->item(list->count() - 1).position());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (formatsSeen.contains(fragment.charFormatIndex())) continue;
                formatsSeen.insert(fragment.charFormatIndex());
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isImageFormat()) continue;
                const QString name = format.toImageFormat().name();
                if (picturesSeen.contains(name)) continue;
                picturesSeen.insert(name);
                pictureNames.push_back(name);
            }
        };
        // The top level's paragraphs and its tables (with all they hold) in document order; a
        // piece ends with a paragraph of the top level, before the separator that ends it.
        const int end = document.characterCount() - 1;
        int pieceStart = 0;
        for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* frame = it.currentFrame()) {
                for (QTextBlock block = document.findBlock(frame->firstPosition());
                     block.isValid() && block.position() <= frame->lastPosition();
                     block = block.next())
                    visit(block);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            visit(block);
            const int separator = block.position() + block.length() - 1;
            if (cost < pieceCost || separator <= pieceStart || separator >= end ||
                listsEnd > separator)
                continue;
            pieces_.push_back(fragmentOf(document, pieceStart, separator));
            pieceStart = separator;
            cost = 0;
            if (!between(double(separator) / end)) return false;
        }
        pieces_.push_back(fragmentOf(document, pieceStart, end));
    }
    // Read with the last piece, after the last report: what the copy takes of the document
    // besides its text is of the same moment as the text.
    readSettings(document);
    for (const QString& name : pictureNames) {
        const QVariant picture = document.resource(QTextDocument::ImageResource, QUrl(name));
        if (picture.isValid()) pictures_.emplace_back(QUrl(name), picture);
    }
    return true;
}

void DocumentSnapshot::readSettings(const QTextDocument& document) {
    rootFrameFormat_ = document.rootFrame()->frameFormat();
    title_ = document.metaInformation(QTextDocument::DocumentTitle);
    url_ = document.metaInformation(QTextDocument::DocumentUrl);
    cssMedia_ = document.metaInformation(QTextDocument::CssMedia);
    pageSize_ = document.pageSize();
    indentWidth_ = document.indentWidth();
    textOption_ = document.defaultTextOption();
    font_ = document.defaultFont();
    styleSheet_ = document.defaultStyleSheet();
    resourceProvider_ = document.resourceProvider();
}

std::unique_ptr<QTextDocument> DocumentSnapshot::copy(const Progress& progress) const {
    // Built as QTextDocument::clone builds its copy. The undo history stays on as there: a copy
    // filled with it off lays out and paints markedly slower (at 10 MB, half as slow again).
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    if (empty_) {
        if (emptyBlockFormat_.isValid() && !emptyBlockFormat_.isEmpty())
            cursor.setBlockFormat(emptyBlockFormat_);
        if (emptyCharFormat_.isValid() && !emptyCharFormat_.isEmpty())
            cursor.setBlockCharFormat(emptyCharFormat_);
    } else {
        // The pieces go in as one edit, as the one fragment would: Qt looks over all the
        // document's frames when an edit ends, which after every piece would take, over the
        // whole copy, as long as the number of pieces times the copy.
        // That look comes with the last report, after the last piece.
        cursor.beginEditBlock();
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            cursor.insertFragment(pieces_[i]);
            if (i + 1 < pieces_.size() && progress &&
                !progress(double(i + 1) / double(pieces_.size())))
                return nullptr;
        }
        cursor.endEditBlock();
        if (progress && !progress(1)) return nullptr;
    }
    doc->rootFrame()->setFrameFormat(rootFrameFormat_);
    doc->setMetaInformation(QTextDocument::DocumentTitle, title_);
    doc->setMetaInformation(QTextDocument::DocumentUrl, url_);
    doc->setMetaInformation(QTextDocument::CssMedia, cssMedia_);
    doc->setPageSize(pageSize_);
    doc->setIndentWidth(indentWidth_);
    doc->setDefaultTextOption(textOption_);
    doc->setDefaultFont(font_);
    doc->setResourceProvider(resourceProvider_);
    if (!styleSheet_.isEmpty()) doc->setDefaultStyleSheet(styleSheet_);
    for (const auto& [name, picture] : pictures_)
        doc->addResource(QTextDocument::ImageResource, name, picture);
    for (const auto& [number, formats] : layoutFormats_)
        if (QTextBlock block = doc->findBlockByNumber(number); block.isValid())
            block.layout()->setFormats(formats);
    return doc;
}

} // namespace richtext
