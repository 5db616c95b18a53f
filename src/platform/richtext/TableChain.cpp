#include "platform/richtext/TableChain.h"

#include "platform/richtext/RichTextProperties.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace richtext {

bool isTablePart(const QTextTable* table) {
    return table && table->format().hasProperty(TableChain);
}

bool samePartsChain(const QTextTable* a, const QTextTable* b) {
    return isTablePart(a) && isTablePart(b) &&
           a->format().intProperty(TableChain) == b->format().intProperty(TableChain);
}

namespace {

// The two frames are siblings with just one empty paragraph between them.
bool oneEmptyBlockApart(const QTextFrame* before, const QTextFrame* after) {
    return before->parentFrame() == after->parentFrame() &&
           after->firstPosition() == before->lastPosition() + 2;
}

} // namespace

bool isTableJoint(const QTextBlock& block) {
    if (!block.isValid() || block.length() != 1 || block.position() == 0) return false;
    const QTextDocument* doc = block.document();
    QTextCursor before(const_cast<QTextDocument*>(doc));
    before.setPosition(block.position() - 1);
    QTextCursor after(const_cast<QTextDocument*>(doc));
    after.setPosition(block.position() + 1);
    const QTextTable* a = before.currentTable();
    const QTextTable* b = after.currentTable();
    return a && b && samePartsChain(a, b) && oneEmptyBlockApart(a, b) &&
           a->lastPosition() + 1 == block.position();
}

QList<int> tableJointPositions(const QTextDocument* document) {
    QList<int> joints;
    if (!document) return joints;
    // Only top-level tables are built as parts.
    const QList<QTextFrame*> children = document->rootFrame()->childFrames();
    for (qsizetype i = 1; i < children.size(); ++i) {
        const auto* a = qobject_cast<const QTextTable*>(children[i - 1]);
        const auto* b = qobject_cast<const QTextTable*>(children[i]);
        if (a && b && samePartsChain(a, b) && oneEmptyBlockApart(a, b))
            joints.append(a->lastPosition() + 1);
    }
    return joints;
}

QString withoutTableJoints(QString text, const QTextDocument* document, int from) {
    const QList<int> joints = tableJointPositions(document);
    if (joints.isEmpty()) return text;
    const int end = from + int(text.size());
    auto first = std::lower_bound(joints.cbegin(), joints.cend(), from);
    if (first == joints.cend() || *first >= end) return text;
    QString out;
    out.reserve(text.size());
    int copied = from; // document position of text's next character to copy
    for (auto it = first; it != joints.cend() && *it < end; ++it) {
        out.append(QStringView(text).mid(copied - from, *it - copied));
        copied = *it + 1;
    }
    out.append(QStringView(text).mid(copied - from));
    return out;
}

int plainIndexOf(const QTextDocument* document, int position) {
    const QList<int> joints = tableJointPositions(document);
    return position - int(std::lower_bound(joints.cbegin(), joints.cend(), position) - joints.cbegin());
}

int positionOfPlainIndex(const QTextDocument* document, int index) {
    int position = index;
    for (int joint : tableJointPositions(document)) {
        if (joint > position) break;
        ++position;
    }
    return position;
}

QString plainText(const QTextDocument* document) {
    if (!document) return {};
    return withoutTableJoints(document->toPlainText(), document);
}

QString plainText(const QTextCursor& selection) {
    if (!selection.hasSelection()) return {};
    const QString text = QTextDocumentFragment(selection).toPlainText();
    // A selection of cells lies within one table, so within one part.
    if (selection.hasComplexSelection()) return text;
    return withoutTableJoints(text, selection.document(), selection.selectionStart());
}

} // namespace richtext
