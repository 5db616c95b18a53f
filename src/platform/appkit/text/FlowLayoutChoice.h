#pragma once
// Which layout a document of the text view has: the flow layout (FlowLayout) while the document
// holds no frame of its own, Qt's document layout while it holds one (a table, whose cells,
// borders and widths Qt's layout sets). The choice follows the document: inserting the first
// table switches to Qt's layout, removing the last one switches back. A switch lays the
// document out afresh (in steps, for a long one); its text and formats stay as they are.

class QTextDocument;

namespace appkit {

// Puts the document under the choice (again: nothing more happens).
void useFlowLayout(QTextDocument* document);

} // namespace appkit
