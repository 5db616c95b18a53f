#pragma once
// Which layout a document of the text view has: the flow layout (FlowLayout) while the document
// holds nothing but paragraphs and tables of the root frame (with whatever their cells nest),
// Qt's document layout while it holds any other frame (a frame of its own, a table of thousands
// of cells, nested ones counted). The choice follows the document: the first such frame
// switches to Qt's layout, removing the last one switches back. A switch lays the document out afresh (in steps, for a long one); its text
// and formats stay as they are.

class QTextDocument;

namespace appkit {

// Puts the document under the choice (again: nothing more happens).
void useFlowLayout(QTextDocument* document);

} // namespace appkit
