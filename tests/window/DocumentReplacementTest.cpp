// The window's text tools while its document is replaced in every way the window knows: spelling
// (the オート icon), find highlights, link detection and substitutions (the スマート icon) are at
// work on typed text, the document goes (New, Open, a row of the list, a dropped file, a text set
// by the program), the timers fire in a real event loop, and typing goes on in the new document.

#include "WindowTestSupport.h"

#include "platform/appkit/panels/FindBar.h"
#include "platform/appkit/textview/SpellChecker.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

using rt::DialogButton;
using rt::DialogScript;

namespace {

class WindowDocumentReplacement : public WindowTest {
protected:
    static appkit::TextViewWidget* editor(MainWindow& w) {
        return static_cast<appkit::TextViewWidget*>(documentEditor(w));
    }
    static bool extrasBelongToTheDocument(MainWindow& w) {
        for (const QTextEdit::ExtraSelection& s : editor(w)->extraSelections())
            if (s.cursor.document() != editor(w)->document()) return false;
        return true;
    }
};

} // namespace

TEST_F(WindowDocumentReplacement, EachToolSurvivesEachReplacement) {
    writeFile(root() + "/in/Opened.rtf", rtfOf("Opened teh file"));
    writeFile(bookFolder(0) + "/Listed.RTFD/TXT.rtf", rtfOf("Listed teh package"));
    writeFile(root() + "/in/Dropped.rtf", rtfOf("Dropped teh file"));

    struct Feature {
        const char* name;
        std::function<void(MainWindow&)> switchOn;
        std::function<bool(MainWindow&)> atWork; // what the feature made of the typed text
    };
    auto hasExtras = [](MainWindow& w) { return !editor(w)->extraSelections().isEmpty(); };
    const Feature features[] = {
        {"spelling (the オート icon)", [](MainWindow& w) { w.BCV_MouseDown(*w.BCV(2), 4, 4); },
         hasExtras},
        {"find highlights",
         [](MainWindow& w) {
             appkit::TextFinder* finder = appkit::TextFinder::of(editor(w));
             finder->showInterface();
             finder->setFindString(QStringLiteral("teh"));
         },
         hasExtras},
        {"link detection (the スマート icon)",
         [](MainWindow& w) { w.BCV_MouseDown(*w.BCV(3), 4, 4); },
         [](MainWindow& w) { return editor(w)->document()->toHtml().contains("href"); }},
        {"substitutions",
         [](MainWindow& w) {
             objc::send(w.textView(), "setAutomaticTextReplacementEnabled:", true);
             objc::send(w.textView(), "setAutomaticQuoteSubstitutionEnabled:", true);
         },
         [](MainWindow& w) { return w.MainTextArea()->text().find("©") != std::string::npos; }},
    };
    struct Replacement {
        const char* name;
        std::function<void(MainWindow&)> replace;
        std::string text;
    };
    const Replacement replacements[] = {
        {"New", [](MainWindow& w) { w._FileNew_Action(); }, ""},
        {"Open",
         [this](MainWindow& w) { w.OpenDocumentFile(rt::FolderItem(root() + "/in/Opened.rtf")); },
         "Opened teh file"},
        {"a row of the list", [](MainWindow& w) { w.LB0_DoubleClick(*w.LB0()); },
         "Listed teh package"},
        {"a dropped file",
         [this](MainWindow& w) {
             rt::DragItem drop;
             drop.addFolderItem(rt::FolderItem(root() + "/in/Dropped.rtf"));
             w.Event_DropObject(drop, rt::DragAction::Copy);
         },
         "Dropped teh file"},
        {"a text set by the program",
         [](MainWindow& w) { w.MainTextArea()->setText("Set by teh program"); },
         "Set by teh program"},
    };

    for (const Feature& feature : features) {
        for (const Replacement& replacement : replacements) {
            SCOPED_TRACE(std::string(feature.name) + " / " + replacement.name);
            auto w = makeWindow(true);
            feature.switchOn(*w);
            typeKeys(*w, QStringLiteral("Teh wrnog teh \"words\" (c) https://example.org teh "));
            runEventLoop(150); // the tools mark what was typed
            ASSERT_TRUE(feature.atWork(*w)) << w->MainTextArea()->text();
            typeKeys(*w, QStringLiteral("mroe "));

            QPointer<QTextDocument> old = editor(*w)->document();
            DialogScript::pressNextMessageButton(DialogButton::Alternate); // 保存しない
            replacement.replace(*w);
            EXPECT_TRUE(extrasBelongToTheDocument(*w)) << "at once";
            runEventLoop(300); // the pending checks fire; the old document is deleted
            EXPECT_TRUE(old.isNull());
            EXPECT_EQ(w->MainTextArea()->text(), replacement.text);
            EXPECT_TRUE(extrasBelongToTheDocument(*w)) << "after the timers";

            w->MainTextArea()->setSelStart(std::int64_t(replacement.text.size()));
            typeKeys(*w, QStringLiteral(" Teh wrnog teh "));
            runEventLoop(200);
            EXPECT_TRUE(extrasBelongToTheDocument(*w));
            const std::string after = w->MainTextArea()->text();
            EXPECT_EQ(after.rfind(replacement.text, 0), 0u) << after;
            EXPECT_GT(after.size(), replacement.text.size() + 10) << "typing went on: " << after;
            DialogScript::pressNextMessageButton(DialogButton::Alternate);
            w->close();
        }
    }
}
