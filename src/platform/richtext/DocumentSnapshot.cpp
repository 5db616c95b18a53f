#include "platform/richtext/DocumentSnapshot.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

namespace richtext {

DocumentSnapshot::DocumentSnapshot(const QTextDocument& document)
    : empty_(document.isEmpty()), rootFrameFormat_(document.rootFrame()->frameFormat()),
      title_(document.metaInformation(QTextDocument::DocumentTitle)),
      url_(document.metaInformation(QTextDocument::DocumentUrl)),
      cssMedia_(document.metaInformation(QTextDocument::CssMedia)), pageSize_(document.pageSize()),
      indentWidth_(document.indentWidth()), textOption_(document.defaultTextOption()),
      font_(document.defaultFont()), styleSheet_(document.defaultStyleSheet()),
      resourceProvider_(document.resourceProvider()) {
    if (empty_) {
        const QTextCursor start(const_cast<QTextDocument*>(&document));
        emptyBlockFormat_ = start.blockFormat();
        emptyCharFormat_ = start.blockCharFormat();
    } else {
        content_ = QTextDocumentFragment(&document);
    }
    // The pictures live in the document's resources, which the fragment does not carry. A
    // document has few formats however many runs, so each format is looked at once.
    QSet<int> formatsSeen;
    QSet<QString> picturesSeen;
    int number = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++number) {
        if (const QTextLayout* layout = block.layout(); layout && !layout->formats().isEmpty())
            layoutFormats_.emplace_back(number, layout->formats());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (formatsSeen.contains(fragment.charFormatIndex())) continue;
            formatsSeen.insert(fragment.charFormatIndex());
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            if (picturesSeen.contains(name)) continue;
            picturesSeen.insert(name);
            const QVariant picture = document.resource(QTextDocument::ImageResource, QUrl(name));
            if (picture.isValid()) pictures_.emplace_back(QUrl(name), picture);
        }
    }
}

std::unique_ptr<QTextDocument> DocumentSnapshot::copy() const {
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
        cursor.insertFragment(content_);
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
