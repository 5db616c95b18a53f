// A long document put into the text view is laid out in short slices from the event loop: the
// layout it ends with is the one Qt makes in one go, the view stays where it was scrolled to with
// the caret in sight, keys and the quit shortcut are taken while the layout still runs, and a
// document replaced meanwhile is left alone at once.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/text/SteppedLayout.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/MenuBar.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <memory>

using appkit::SteppedLayout;
using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

// Styled paragraphs of Japanese with Latin words, a list and a few tables: long enough that its
// layout takes many slices.
QTextDocument* longDocument(int paragraphs = 1600) {
    auto* doc = new QTextDocument;
    QTextCursor c(doc);
    QTextCharFormat bold, large, plain;
    bold.setFontWeight(QFont::Bold);
    large.setFontPointSize(20);
    for (int i = 0; i < paragraphs; ++i) {
        if (i > 0) c.insertBlock();
        if (i % 50 == 0) {
            c.insertText(QStringLiteral("第%1章 見出し").arg(i / 50 + 1), large);
            continue;
        }
        c.insertText(QStringLiteral("第%1段落。吾輩は猫である。名前はまだ無い。").arg(i), plain);
        c.insertText(QStringLiteral("どこで生れたかとんと見当がつかぬ。"), bold);
        c.insertText(QStringLiteral("Some Latin words to break lines at blanks, and 12345 digits. "
                                    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは"
                                    "記憶している。"),
                     plain);
        if (i % 200 == 100) {
            QTextTableFormat format;
            format.setBorder(1);
            QTextTable* table = c.insertTable(3, 3, format);
            for (int cell = 0; cell < 9; ++cell)
                table->cellAt(cell / 3, cell % 3)
                    .firstCursorPosition()
                    .insertText(QStringLiteral("表%1").arg(cell));
            c.movePosition(QTextCursor::End);
        }
        if (i % 300 == 7) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            c.createList(list);
        }
    }
    return doc;
}

// The place of every block, in the order of the text (the cells' paragraphs included).
QList<QRectF> blockRects(QTextDocument* doc) {
    QList<QRectF> rects;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        rects.append(layout->blockBoundingRect(b));
    return rects;
}

struct Layout {
    QList<QRectF> blocks;
    QSizeF size;
};

// The same text laid out by Qt in one go, with the view's width, font and margins.
Layout laidOutAtOnce(const QTextDocument* doc) {
    std::unique_ptr<QTextDocument> copy(doc->clone());
    copy->setDefaultFont(doc->defaultFont());
    copy->setDefaultTextOption(doc->defaultTextOption());
    copy->setDocumentMargin(doc->documentMargin());
    copy->setTextWidth(doc->textWidth());
    const QSizeF size = copy->documentLayout()->documentSize();
    return {blockRects(copy.get()), size};
}

// How far the layout of a document has come: the blocks that have their lines.
int blocksLaidOut(const QTextDocument* doc) {
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        n += b.layout()->lineCount() > 0;
    return n;
}

class SteppedLayoutTest : public TextViewTest {
protected:
    // A long document put in, and the event loop run once: the layout has started.
    QTextDocument* open(int paragraphs = 1600) {
        editor()->replaceDocument(longDocument(paragraphs));
        QApplication::processEvents();
        return editor()->document();
    }
    bool layingOut() const { return SteppedLayout::isLayingOut(editor()->document()); }
    bool laidOutToTheEnd(int milliseconds = 20000) {
        return waitFor([&] { return !layingOut(); }, milliseconds);
    }
};

} // namespace

TEST_F(SteppedLayoutTest, TheLayoutInSlicesIsTheLayoutQtMakesInOneGo) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"opened", [] {}},
        {"typed at the start meanwhile", [this] { type(editor(), QStringLiteral("あいう")); }},
        {"scrolled below the laid-out part meanwhile (Qt steps by itself)",
         [this] {
             QScrollBar* bar = editor()->verticalScrollBar();
             bar->setValue(bar->maximum() / 3);
             editor()->viewport()->repaint();
         }},
        {"made bold as a whole meanwhile (the layout starts again)",
         [this] {
             area->selectAll();
             area->setSelBold(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument* doc = open();
        ASSERT_TRUE(layingOut()) << "the document is laid out at once";
        c.meanwhile();
        ASSERT_TRUE(laidOutToTheEnd());
        const QList<QRectF> stepped = blockRects(doc);
        const Layout atOnce = laidOutAtOnce(doc);
        ASSERT_EQ(stepped.size(), atOnce.blocks.size());
        for (int i = 0; i < stepped.size(); ++i)
            ASSERT_EQ(stepped[i], atOnce.blocks[i]) << "block " << i << " of " << stepped.size();
        EXPECT_EQ(doc->documentLayout()->documentSize(), atOnce.size);
    }
}

TEST_F(SteppedLayoutTest, TheViewKeepsItsPlaceAndTheCaretStaysInSightWhileItIsLaidOut) {
    open(4000);
    ASSERT_TRUE(layingOut());
    // What the tools take for the visible text (spelling, find highlights) starts at the top.
    EXPECT_EQ(editor()->visiblePositionRange().first, 0);
    QScrollBar* bar = editor()->verticalScrollBar();
    bar->setValue(600);
    ASSERT_EQ(bar->value(), 600);
    const QPoint middle = editor()->viewport()->rect().center();
    editor()->setTextCursor(editor()->cursorForPosition(middle));
    int reports = 0;
    std::vector<std::string> faults;
    const auto check = [&] {
        ++reports;
        if (bar->value() != 600) faults.push_back("scrolled to " + std::to_string(bar->value()));
        if (!editor()->viewport()->rect().contains(editor()->cursorRect()))
            faults.push_back("caret out of sight");
    };
    QObject::connect(editor()->document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, editor(), check);
    ASSERT_TRUE(laidOutToTheEnd());
    runEventLoop(50); // the last size report
    check();
    EXPECT_GE(reports, 3) << "the size grew in steps";
    EXPECT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " times)";
}

TEST_F(SteppedLayoutTest, NothingInTheViewLaysTheRestOutAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        // Select all + bold: the caret stands at the end and the layout starts again from the
        // top; each blink of the caret asks for its place.
        {"caret at the end after select all + bold",
         [this] {
             ASSERT_TRUE(laidOutToTheEnd());
             area->selectAll();
             area->setSelBold(true);
         }},
        // A magnified view sets its scroll bars from the document's size at each size report.
        {"magnified view", [this] { editor()->setMagnification(1.5); }},
    };
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(4000);
        editor()->setFocus();
        c.start();
        ASSERT_TRUE(layingOut());
        runEventLoop(100); // several blinks and size reports
        EXPECT_TRUE(layingOut()) << "the whole text was laid out at once";
        EXPECT_TRUE(laidOutToTheEnd());
        editor()->setMagnification(1.0);
    }
    QApplication::setCursorFlashTime(flash);
}

TEST_F(SteppedLayoutTest, AKeyAndTheQuitShortcutAreTakenWhileTheLayoutRuns) {
    // The application with its quit item comes before the window that shows its menu bar.
    rt::MenuBar bar;
    auto file = std::make_shared<rt::MenuItem>("FileMenu", "ファイル");
    auto quit = std::make_shared<rt::MenuItem>("FileQuit", "終了");
    file->setAutoEnable(true);
    quit->setAutoEnable(true);
    quit->setRole(rt::MenuItemRole::Quit);
    quit->setShortcut("Cmd+Q");
    bar.addChild(file)->addChild(quit);
    rt::Application app;
    app.registerAsApplication();
    app.setMenuBar(&bar);
    rt::Window document;
    document.setBounds(60, 60, 700, 500);
    std::unique_ptr<rt::TextArea> text = makeArea(document);
    document.show();
    ASSERT_TRUE(waitFor([&] { return document.visible(); }));
    appkit::TextViewWidget* view = editor(*text);
    bool quitWhileLayingOut = false, quitSeen = false;
    app.Close = [&] {
        quitSeen = true;
        quitWhileLayingOut = SteppedLayout::isLayingOut(view->document());
    };

    view->replaceDocument(longDocument(4000));
    QApplication::processEvents();
    QTextDocument* doc = view->document();
    view->setFocus();
    ASSERT_TRUE(SteppedLayout::isLayingOut(doc));
    bool typedWhileLayingOut = false;
    QObject::connect(doc, &QTextDocument::contentsChanged, view,
                     [&] { typedWhileLayingOut = SteppedLayout::isLayingOut(doc); });
    // Posted as the platform delivers input: taken by the event loop between two slices.
    QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                    QStringLiteral("x")));
    ASSERT_TRUE(waitFor([&] { return doc->firstBlock().text().startsWith(QLatin1Char('x')); }));
    EXPECT_TRUE(typedWhileLayingOut);

    QCoreApplication::postEvent(view,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier));
    ASSERT_TRUE(waitFor([&] { return quitSeen; }));
    EXPECT_TRUE(quitWhileLayingOut) << "the quit waited for the layout";
    EXPECT_FALSE(document.visible()) << "the quit closes the window";
    text.reset();
}

TEST_F(SteppedLayoutTest, ADocumentReplacedWhileItIsLaidOutIsLeftAloneAtOnce) {
    QPointer<QTextDocument> old = open();
    ASSERT_TRUE(layingOut());
    editor()->replaceDocument(longDocument());
    ASSERT_FALSE(old.isNull()) << "deleted on the event loop";
    const int reached = blocksLaidOut(old);
    ASSERT_LT(reached, old->blockCount());
    // The loop without its deferred deletes keeps the old document alive: neither the slices nor
    // Qt's own steps lay it out any further meanwhile, while the new one is laid out.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(blocksLaidOut(old), reached);
    EXPECT_GT(blocksLaidOut(editor()->document()), 0);
    runEventLoop(0);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(laidOutToTheEnd());
}
