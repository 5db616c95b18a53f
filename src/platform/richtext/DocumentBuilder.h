// Puts a reader's model into a QTextDocument through one cursor, a run at a time.
#pragma once

#include "platform/richtext/RtfDocumentModel.h"

class QTextDocument;

namespace richtext {

// Replaces the document's content with the model. Images are registered as resources of the
// document; their bytes stay as read so a re-save writes the same picture.
void buildDocument(model::Document& source, QTextDocument* document);

} // namespace richtext
