#include "platform/appkit/text/FlowLayoutChoice.h"

#include "platform/appkit/text/FlowLayout.h"
#include "platform/appkit/text/FlowTableMirror.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

namespace appkit {

namespace {

constexpr char kChoiceName[] = "velmarinFlowLayoutChoice";

// The flow layout sets tables of the root frame, nested tables with them (through copies laid
// out by Qt's layout); any other frame or a very large table is for Qt's layout of the whole
// document.
bool holdsFrames(const QTextDocument* document) {
    if (document->property("velmarinFlowRefused").toBool()) return true;
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table || !FlowTableMirror::suits(table))
            return true;
    }
    return false;
}

// Lives on the document and watches its changes for frames coming and going.
class LayoutChoice : public QObject {
public:
    explicit LayoutChoice(QTextDocument* document) : QObject(document), document_(document) {
        setObjectName(QLatin1String(kChoiceName));
        // The flow layout reports a frame it does not set itself (framesAppeared); while Qt's
        // layout has the document, every change may have taken the last such frame away.
        connect(document, &QTextDocument::contentsChange, this, [this] {
            if (!qobject_cast<FlowLayout*>(document_->documentLayout())) follow();
        });
    }

    void follow() {
        // Making a layout reports the whole text (contentsChange), which would choose again.
        if (following_) return;
        const QScopedValueRollback<bool> guard(following_, true);
        const bool flow = !holdsFrames(document_);
        // The layout the document has, without making one: documentLayout() would make Qt's
        // for a new document only to have it thrown away here.
        QAbstractTextDocumentLayout* old =
            document_->findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly);
        if (flow == (qobject_cast<FlowLayout*>(old) != nullptr)) return;
        if (!flow && !old) return; // the document makes Qt's own layout when asked for one
        QPaintDevice* device = old ? old->paintDevice() : nullptr;
        bool known = false;
        const int cursorWidth = old ? old->property("cursorWidth").toInt(&known) : 0;
        // The switch itself tells the document's watchers nothing but that the layout changed:
        // the text did not.
        const bool blocked = document_->blockSignals(true);
        if (flow) {
            auto* layout = new FlowLayout(document_);
            if (device) layout->setPaintDevice(device);
            document_->setDocumentLayout(layout);
        } else {
            // Without a layout the document makes Qt's own again when it is asked for one.
            document_->setDocumentLayout(nullptr);
        }
        QAbstractTextDocumentLayout* fresh = document_->documentLayout();
        if (device && fresh->paintDevice() != device) fresh->setPaintDevice(device);
        if (known) fresh->setProperty("cursorWidth", cursorWidth);
        document_->blockSignals(blocked);
        if (auto* layout = qobject_cast<FlowLayout*>(fresh))
            connect(layout, &FlowLayout::framesAppeared, this, [this] { follow(); },
                    Qt::QueuedConnection);
        emit document_->documentLayoutChanged();
    }

private:
    QPointer<QTextDocument> document_;
    bool following_ = false;
};

} // namespace

void useFlowLayout(QTextDocument* document) {
    if (!document || document->findChild<QObject*>(QLatin1String(kChoiceName),
                                                   Qt::FindDirectChildrenOnly))
        return;
    auto* choice = new LayoutChoice(document);
    choice->follow();
}

} // namespace appkit
