#pragma once
// What the editor benchmarks time on: a shown window of 900 × 700 holding one text area, as the
// editor shows a document, with the text view inside it; and a document's layout run to its end.

#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/FlowLayout.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Window.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace bench {

struct ShownTextArea {
    rt::Window window;
    rt::TextArea area;
    appkit::TextViewWidget* view = nullptr;

    ShownTextArea() {
        window.setBounds(40, 40, 900, 700);
        area.setBounds(0, 0, 900, 700);
        area.embedIn(window);
        window.show();
        view = static_cast<appkit::NSTextView*>(objc::send(area.handle(), "documentView").asId())
                   ->widget();
    }
};

// Qt's layout finishes when asked for its size; the text view's own finishes when told so.
inline void finishLayout(QTextDocument* document) {
    document->documentLayout()->documentSize();
    if (auto* flow = qobject_cast<appkit::FlowLayout*>(document->documentLayout())) flow->finish();
}

} // namespace bench
