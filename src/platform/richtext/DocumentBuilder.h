// Puts a reader's model into a QTextDocument through one cursor, a run at a time.
#pragma once

#include "platform/richtext/RtfDocumentModel.h"

#include <memory>

class QTextDocument;

namespace richtext {

// Replaces the document's content with the model. Images are registered as resources of the
// document; their bytes stay as read so a re-save writes the same picture.
void buildDocument(model::Document& source, QTextDocument* document);

// The same in parts, as a reader running beside it hands them over: each part holds the
// top-level blocks that follow those of the part before, with the formats and pictures added to
// the model since (indices go on from the earlier parts'). The first part replaces the
// document's content (without a part the document stays as it is); finish() (or the
// destructor) completes it. The result is the document buildDocument makes of the whole model.
class DocumentBuild {
public:
    explicit DocumentBuild(QTextDocument* document);
    ~DocumentBuild();
    DocumentBuild(const DocumentBuild&) = delete;
    DocumentBuild& operator=(const DocumentBuild&) = delete;

    // Builds the part's body; its blocks stay with the part, for its owner to free (the thread
    // that made them frees them fastest).
    void add(model::Document& part);
    void finish();

private:
    struct State;
    QTextDocument* document_;
    std::unique_ptr<State> state_; // from the first part on
};

} // namespace richtext
