// The text view's flow layout against Qt's document layout: the same documents at the same width
// give the same line breaks, line places and paragraph rectangles; edits leave the layout as a
// fresh layout of the result would be; hits and the caret agree; the view paints what Qt's
// layout paints.

#include "platform/appkit/panels/TextPanels.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/FlowLayout.h"
#include "platform/richtext/ListMarkerPainter.h"
#include "platform/richtext/RichTextProperties.h"
#include "support/EventLoop.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using appkit::FlowLayout;

QByteArray pngBytes(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The document as the text view sets it up: words wrap, else anywhere.
std::unique_ptr<QTextDocument> viewDocument() {
    auto doc = std::make_unique<QTextDocument>();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("wide.png")),
                     pngBytes(120, 40, Qt::red));
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("tall.png")),
                     pngBytes(30, 70, Qt::blue));
    return doc;
}

const QString kLatin = QStringLiteral(
    "The quick brown fox jumps over the lazy dog, and then it runs around the field twice "
    "before it settles under the old oak tree for the rest of the afternoon.");
const QString kJapanese = QStringLiteral(
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした"
    "所でニャーニャー泣いていた事だけは記憶している。Latin words 混じり 123 と emoji 🐈 も。");

QTextBlockFormat blockFormat(const std::function<void(QTextBlockFormat&)>& set) {
    QTextBlockFormat f;
    set(f);
    return f;
}

void paragraph(QTextCursor& c, const QString& text, const QTextBlockFormat& format = {},
               const QTextCharFormat& chars = {}) {
    if (c.position() > 0 || !c.block().text().isEmpty()) c.insertBlock();
    c.setBlockFormat(format);
    c.insertText(text, chars);
}

struct Case {
    const char* name;
    std::function<void(QTextDocument&)> build;
};

const Case kCases[] = {
    {"plain paragraphs, empty ones and line separators",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, kLatin);
         paragraph(c, QString());
         paragraph(c, kLatin + QChar(0x2028) + kLatin);
         paragraph(c, QString());
     }},
    {"block margins joined, document margin",
     [](QTextDocument& d) {
         d.setDocumentMargin(11.3);
         QTextCursor c(&d);
         paragraph(c, kLatin, blockFormat([](auto& f) {
                       f.setTopMargin(7.2);
                       f.setBottomMargin(12.6);
                   }));
         paragraph(c, kLatin, blockFormat([](auto& f) {
                       f.setTopMargin(20.1);
                       f.setLeftMargin(30.4);
                       f.setRightMargin(41.7);
                       f.setBottomMargin(3);
                   }));
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setTopMargin(1); }));
     }},
    {"indents and first-line indents",
     [](QTextDocument& d) {
         d.setIndentWidth(23.5);
         QTextCursor c(&d);
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setIndent(2); }));
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setTextIndent(36.3); }));
         paragraph(c, kLatin, blockFormat([](auto& f) {
                       f.setLeftMargin(40);
                       f.setTextIndent(-25.5);
                   }));
     }},
    {"bullets, nested lists and numbers",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, QStringLiteral("before"));
         c.insertBlock();
         QTextListFormat bullets;
         bullets.setStyle(QTextListFormat::ListDisc);
         c.createList(bullets);
         c.insertText(kLatin);
         c.insertBlock();
         QTextListFormat inner;
         inner.setStyle(QTextListFormat::ListCircle);
         inner.setIndent(2);
         c.createList(inner);
         c.insertText(QStringLiteral("inner item"));
         c.insertBlock();
         QTextListFormat numbers;
         numbers.setStyle(QTextListFormat::ListDecimal);
         c.createList(numbers);
         for (int i = 0; i < 12; ++i) {
             if (i) c.insertBlock();
             c.insertText(QStringLiteral("item %1 ").arg(i) + (i % 3 ? QString() : kLatin));
         }
         c.insertBlock();
         c.setBlockFormat(QTextBlockFormat());
         c.insertText(QStringLiteral("after"));
     }},
    {"alignment, justification and right-to-left text",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setAlignment(Qt::AlignHCenter); }));
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setAlignment(Qt::AlignRight); }));
         paragraph(c, kLatin + kLatin,
                   blockFormat([](auto& f) { f.setAlignment(Qt::AlignJustify); }));
         paragraph(c,
                   QStringLiteral("שלום עולם, זהו טקסט בעברית שנכתב מימין לשמאל ונמשך עוד "
                                  "ועוד כדי שישבר לכמה שורות בפסקה אחת ארוכה."),
                   blockFormat([](auto& f) { f.setIndent(1); }));
         paragraph(c, kJapanese, blockFormat([](auto& f) {
                       f.setAlignment(Qt::AlignJustify);
                       f.setLayoutDirection(Qt::RightToLeft);
                   }));
     }},
    {"line heights of every kind",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         const std::pair<int, double> heights[] = {
             {QTextBlockFormat::ProportionalHeight, 150},
             {QTextBlockFormat::FixedHeight, 31.3},
             {QTextBlockFormat::MinimumHeight, 27.7},
             {QTextBlockFormat::LineDistanceHeight, 5.4},
             {QTextBlockFormat::ProportionalHeight, 80}};
         for (const auto& [type, height] : heights)
             paragraph(c, kLatin + kJapanese, blockFormat([&](auto& f) {
                           f.setLineHeight(height, type);
                       }));
     }},
    {"tab stops",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         QList<QTextOption::Tab> tabs;
         tabs << QTextOption::Tab(80, QTextOption::LeftTab)
              << QTextOption::Tab(200, QTextOption::RightTab)
              << QTextOption::Tab(300, QTextOption::CenterTab)
              << QTextOption::Tab(380, QTextOption::DelimiterTab, QLatin1Char('.'));
         paragraph(c, QStringLiteral("a\tbb\tccc\t12.5\tmore words after the tabs"),
                   blockFormat([&](auto& f) { f.setTabPositions(tabs); }));
         paragraph(c, QStringLiteral("\t\tdefault\ttabs\t") + kLatin);
     }},
    {"pictures in the text",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, QStringLiteral("A picture "));
         QTextImageFormat wide;
         wide.setName(QStringLiteral("wide.png"));
         c.insertImage(wide);
         c.insertText(QStringLiteral(" in a line, ") + kLatin);
         QTextImageFormat tall;
         tall.setName(QStringLiteral("tall.png"));
         c.insertImage(tall);
         QTextImageFormat sized;
         sized.setName(QStringLiteral("wide.png"));
         sized.setWidth(64.4);
         sized.setVerticalAlignment(QTextCharFormat::AlignBaseline);
         c.insertImage(sized);
         QTextImageFormat missing;
         missing.setName(QStringLiteral("nowhere.png"));
         c.insertImage(missing);
         paragraph(c, kJapanese);
     }},
    {"mixed scripts, sizes and a word longer than the line",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, kJapanese);
         QTextCharFormat big;
         big.setFontPointSize(23);
         QTextCharFormat small;
         small.setFontPointSize(7);
         small.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
         paragraph(c, QStringLiteral("small "));
         c.insertText(QStringLiteral("LARGE words "), big);
         c.insertText(QStringLiteral("super"), small);
         c.insertText(kJapanese, big);
         paragraph(c, QStringLiteral("https://example.com/") + QString(120, QLatin1Char('x')) +
                          QStringLiteral(" after"));
         paragraph(c, QStringLiteral("العربية نص يكتب من اليمين إلى اليسار مع English words."));
     }},
    {"tables among paragraphs, one nested in a cell",
     [](QTextDocument& d) {
         QTextCursor c(&d);
         paragraph(c, kLatin, blockFormat([](auto& f) { f.setBottomMargin(9); }));
         QTextTableFormat format;
         format.setBorder(1.5);
         format.setCellPadding(3);
         format.setCellSpacing(2);
         format.setBorderBrush(Qt::darkGreen);
         format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 90),
                                           QTextLength(QTextLength::PercentageLength, 30),
                                           QTextLength(QTextLength::VariableLength, 0)});
         QTextTable* table = c.insertTable(3, 3, format);
         for (int r = 0; r < 3; ++r)
             for (int col = 0; col < 3; ++col) {
                 QTextTableCell cell = table->cellAt(r, col);
                 if (r == 0) {
                     QTextTableCellFormat head;
                     head.setBackground(QColor(200, 220, 255));
                     cell.setFormat(head);
                 }
                 QTextCursor in = cell.firstCursorPosition();
                 in.insertText(r == 1 && col == 1 ? kJapanese : QStringLiteral("cell %1").arg(r * 3 + col));
             }
         c.movePosition(QTextCursor::End);
         c.insertText(kLatin);
         // An empty paragraph, then a second table right after it, then an empty one.
         c.insertBlock();
         c.insertBlock();
         QTextTableFormat plain;
         plain.setAlignment(Qt::AlignHCenter);
         QTextTable* second = c.insertTable(2, 2, plain);
         second->cellAt(1, 1).firstCursorPosition().insertText(kLatin);
         // A table in a cell, with a table in one of its own cells.
         QTextCursor inCell = second->cellAt(0, 0).firstCursorPosition();
         inCell.insertText(QStringLiteral("outer"));
         QTextTableFormat nestedFormat;
         nestedFormat.setBorder(1);
         nestedFormat.setCellPadding(2);
         QTextTable* nested = inCell.insertTable(2, 2, nestedFormat);
         nested->cellAt(0, 1).firstCursorPosition().insertText(kJapanese);
         QTextCursor deeper = nested->cellAt(1, 0).firstCursorPosition();
         deeper.insertTable(1, 2, nestedFormat)->cellAt(0, 1).firstCursorPosition().insertText(
             QStringLiteral("deepest"));
     }},
};

// Every paragraph's rectangle and lines: two layouts compare as text, and a difference shows
// where it lies.
std::string describe(QTextDocument& doc) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::string out;
    char line[256];
    const QSizeF size = layout->documentSize();
    std::snprintf(line, sizeof line, "size %.4f x %.4f\n", size.width(), size.height());
    out += line;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        std::snprintf(line, sizeof line, "block %d rect %.4f %.4f %.4f %.4f\n", b.blockNumber(),
                      r.x(), r.y(), r.width(), r.height());
        out += line;
        const QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine l = tl->lineAt(i);
            std::snprintf(line, sizeof line, "  line %d+%d at %.4f %.4f natural %.4f height %.4f\n",
                          l.textStart(), l.textLength(), l.x(), l.y(), l.naturalTextWidth(),
                          l.height());
            out += line;
        }
    }
    return out;
}

void useFlow(QTextDocument& doc, double width) {
    doc.setDocumentLayout(new FlowLayout(&doc));
    doc.setTextWidth(width);
    static_cast<FlowLayout*>(doc.documentLayout())->finish();
}

void useQt(QTextDocument& doc, double width) {
    doc.setTextWidth(width);
    (void)doc.documentLayout()->documentSize(); // Qt's layout finishes on this question
}

std::unique_ptr<QTextDocument> build(const Case& c) {
    auto doc = viewDocument();
    c.build(*doc);
    return doc;
}

// The layout Qt gives the document at the width.
std::string qtLayoutOf(QTextDocument& doc, double width) {
    std::unique_ptr<QTextDocument> copy(doc.clone());
    copy->setDefaultTextOption(doc.defaultTextOption());
    for (const char* name : {"wide.png", "tall.png"})
        copy->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(name)),
                          doc.resource(QTextDocument::ImageResource, QUrl(QLatin1String(name))));
    // The input method's pre-edit text lives in the paragraphs' layouts, not in the text.
    for (QTextBlock b = doc.begin(), c = copy->begin(); b.isValid() && c.isValid();
         b = b.next(), c = c.next()) {
        if (b.layout()->preeditAreaText().isEmpty()) continue;
        c.layout()->setPreeditArea(b.layout()->preeditAreaPosition(),
                                   b.layout()->preeditAreaText());
        copy->markContentsDirty(c.position(), c.length());
    }
    useQt(*copy, width);
    return describe(*copy);
}

TEST(FlowLayoutTest, LaysParagraphsOutAsQtsLayoutDoes) {
    for (const Case& c : kCases) {
        for (double width : {180.0, 437.5, 900.0}) {
            auto doc = build(c);
            const std::string expected = qtLayoutOf(*doc, width);
            useFlow(*doc, width);
            EXPECT_EQ(describe(*doc), expected) << c.name << " at " << width;
        }
    }
}

// Edits as the text control makes them, each compared with Qt's layout of its result.
TEST(FlowLayoutTest, EditsLeaveTheLayoutOfAFreshLayout) {
    const double width = 400;
    auto doc = build(kCases[3]); // lists, so that numbers move too
    {
        QTextCursor c(doc.get());
        c.movePosition(QTextCursor::End);
        paragraph(c, kJapanese, blockFormat([](auto& f) { f.setTopMargin(9); }));
        paragraph(c, kLatin, blockFormat([](auto& f) { f.setBottomMargin(14); }));
        paragraph(c, kLatin);
    }
    doc->setUndoRedoEnabled(true);
    useFlow(*doc, width);
    auto* flow = static_cast<FlowLayout*>(doc->documentLayout());

    using Edit = std::function<void(QTextCursor&)>;
    auto at = [&](int position) {
        QTextCursor c(doc.get());
        c.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
        return c;
    };
    const std::pair<const char*, Edit> edits[] = {
        {"typing at the start", [](QTextCursor& c) { c.insertText(QStringLiteral("Typed ")); }},
        {"typing in the middle",
         [&](QTextCursor& c) {
             c = at(doc->characterCount() / 2);
             for (int i = 0; i < 40; ++i) c.insertText(QStringLiteral("w "));
         }},
        {"typing at the end",
         [&](QTextCursor& c) {
             c.movePosition(QTextCursor::End);
             c.insertText(kLatin);
         }},
        {"return in a paragraph with margins",
         [&](QTextCursor& c) {
             c = at(doc->lastBlock().previous().position() + 5);
             c.insertBlock();
         }},
        {"backspace joining two paragraphs",
         [&](QTextCursor& c) {
             c = at(doc->lastBlock().previous().previous().position());
             c.deletePreviousChar();
         }},
        {"return and backspace in a list",
         [&](QTextCursor& c) {
             c = at(doc->findBlockByNumber(4).position() + 3);
             c.insertBlock();
             c = at(doc->findBlockByNumber(7).position());
             c.deletePreviousChar();
         }},
        {"paste of many paragraphs",
         [&](QTextCursor& c) {
             QString many;
             for (int i = 0; i < 150; ++i) many += kLatin.left(20 + i % 90) + QLatin1Char('\n');
             c = at(doc->findBlockByNumber(3).position() + 2);
             c.insertFragment(QTextDocumentFragment::fromPlainText(many));
         }},
        {"undo", [&](QTextCursor&) { doc->undo(); }},
        {"redo", [&](QTextCursor&) { doc->redo(); }},
        {"undo twice", [&](QTextCursor&) { doc->undo(); doc->undo(); }},
        {"a taller font over two paragraphs",
         [&](QTextCursor& c) {
             c = at(doc->findBlockByNumber(2).position());
             c.setPosition(doc->findBlockByNumber(4).position() + 4, QTextCursor::KeepAnchor);
             QTextCharFormat big;
             big.setFontPointSize(26);
             c.mergeCharFormat(big);
         }},
        {"margins and line height of a paragraph",
         [&](QTextCursor& c) {
             c = at(doc->findBlockByNumber(1).position());
             QTextBlockFormat f;
             f.setTopMargin(17);
             f.setBottomMargin(4);
             f.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
             c.mergeBlockFormat(f);
         }},
        {"a format over more text than an edit lays out at once",
         [&](QTextCursor& c) {
             QString many;
             for (int i = 0; i < 400; ++i) many += kLatin.left(30 + i % 60) + QLatin1Char('\n');
             c = at(doc->findBlockByNumber(2).position());
             c.insertFragment(QTextDocumentFragment::fromPlainText(many));
             flow->finish();
             c.select(QTextCursor::Document);
             QTextCharFormat big;
             big.setFontPointSize(19);
             c.mergeCharFormat(big);
         }},
        {"removing everything but a little",
         [&](QTextCursor& c) {
             c = at(12);
             c.setPosition(doc->characterCount() - 30, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
    };
    for (const auto& [name, edit] : edits) {
        QTextCursor c(doc.get());
        edit(c);
        flow->finish();
        EXPECT_TRUE(flow->isComplete()) << name;
        const std::string now = describe(*doc);
        EXPECT_EQ(now, qtLayoutOf(*doc, width)) << name;
        std::unique_ptr<QTextDocument> fresh(doc->clone());
        fresh->setDefaultTextOption(doc->defaultTextOption());
        useFlow(*fresh, width);
        EXPECT_EQ(now, describe(*fresh)) << name << " (a fresh flow layout)";
    }
}

// Tables laid out through copies of their own follow edits in their cells, tables coming and
// going, and the paragraphs around them.
TEST(FlowLayoutTest, EditsInAndAroundTablesLeaveQtsLayout) {
    const double width = 420;
    auto doc = build(kCases[9]);
    doc->setUndoRedoEnabled(true);
    useFlow(*doc, width);
    auto* flow = static_cast<FlowLayout*>(doc->documentLayout());
    auto firstTable = [&] {
        for (QTextFrame* f : doc->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) return t;
        return static_cast<QTextTable*>(nullptr);
    };
    using Edit = std::function<void()>;
    const std::pair<const char*, Edit> edits[] = {
        {"typing in a cell",
         [&] {
             QTextCursor c = firstTable()->cellAt(2, 0).firstCursorPosition();
             c.insertText(kLatin);
         }},
        {"return in a cell",
         [&] {
             QTextCursor c = firstTable()->cellAt(0, 1).lastCursorPosition();
             c.insertBlock();
             c.insertText(QStringLiteral("second line"));
         }},
        {"a row inserted", [&] { firstTable()->insertRows(1, 2); }},
        {"typing in a nested table's cell",
         [&] {
             QTextTable* nested = nullptr;
             for (QTextFrame* f : doc->rootFrame()->childFrames())
                 for (QTextFrame* inner : f->childFrames())
                     if (auto* t = qobject_cast<QTextTable*>(inner)) nested = t;
             ASSERT_NE(nested, nullptr);
             QTextCursor c = nested->cellAt(0, 0).firstCursorPosition();
             c.insertText(kLatin);
             c.insertBlock();
             c.insertText(QStringLiteral("and a second paragraph"));
         }},
        {"typing above the tables",
         [&] {
             QTextCursor c(doc.get());
             c.insertText(kJapanese);
         }},
        {"a table inserted in a paragraph",
         [&] {
             QTextCursor c(doc->findBlockByNumber(0));
             c.movePosition(QTextCursor::NextWord);
             c.insertTable(2, 4);
         }},
        {"the first table removed",
         [&] {
             QTextTable* t = firstTable();
             QTextCursor c(doc.get());
             c.setPosition(t->firstPosition() - 1);
             c.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"undo", [&] { doc->undo(); }},
        {"undo again", [&] { doc->undo(); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        flow->finish();
        EXPECT_TRUE(flow->isComplete()) << name;
        EXPECT_EQ(describe(*doc), qtLayoutOf(*doc, width)) << name;
    }
}

// Keys and the input method as the platform delivers them to the view: what they leave is laid
// out as Qt's layout lays out the same document.
TEST(FlowLayoutTest, KeysAndTheInputMethodInTheViewKeepQtsLayout) {
    appkit::TextViewWidget view;
    view.resize(460, 600);
    view.show();
    view.setFocus();
    auto* doc = new QTextDocument;
    {
        auto built = build(kCases[9]); // paragraphs and tables
        QTextCursor(doc).insertFragment(QTextDocumentFragment(built.get()));
    }
    view.replaceDocument(doc);
    runEventLoopUntil([&] {
        return static_cast<FlowLayout*>(view.document()->documentLayout())->isComplete();
    });
    auto press = [&](int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &up);
    };
    auto caretAt = [&](int position) {
        QTextCursor c(view.document());
        c.setPosition(position);
        view.setTextCursor(c);
    };
    auto check = [&](const char* what) {
        runEventLoop(0);
        auto* flow = static_cast<FlowLayout*>(view.document()->documentLayout());
        flow->finish();
        EXPECT_EQ(describe(*view.document()),
                  qtLayoutOf(*view.document(), view.document()->textWidth()))
            << what;
    };
    caretAt(0);
    for (const QChar ch : QStringLiteral("Typed words "))
        press(ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(ch));
    check("typing at the start");
    caretAt(20);
    press(Qt::Key_Return, QStringLiteral("\r"));
    check("return");
    press(Qt::Key_Backspace);
    check("backspace joining");
    caretAt(view.document()->findBlockByNumber(5).position() + 2); // in a cell
    {
        QInputMethodEvent preedit(QStringLiteral("かんじ"), {});
        QApplication::sendEvent(&view, &preedit);
    }
    check("pre-edit text in a cell");
    {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("漢字をいくつも入れて行を折り返させる"));
        QApplication::sendEvent(&view, &commit);
    }
    check("an input method's commit in a cell");
    caretAt(view.document()->characterCount() - 1);
    for (int i = 0; i < 3; ++i) press(Qt::Key_Return, QStringLiteral("\r"));
    press(Qt::Key_Z, QStringLiteral("z"));
    check("typing at the end");
}

// A table inserted from the table panel at the view's whole width, its cells typed into and the
// view made narrower and wider again: after each step its cells stand where a fresh layout at the
// view's width puts them, and its columns share the width equally whatever the cells hold.
TEST(FlowLayoutTest, APanelTablesColumnsKeepTheirWidthsWhileTypedIntoAndResized) {
    appkit::TextViewWidget view;
    view.resize(760, 500);
    view.show();
    view.setFocus();
    runEventLoop(0);
    appkit::TextPanel panel(&view, appkit::TextPanelKind::Table);
    panel.rows->setValue(3);
    panel.columns->setValue(3);
    panel.apply();
    QTextTable* table = view.textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    auto* flow = qobject_cast<FlowLayout*>(view.document()->documentLayout());
    ASSERT_NE(flow, nullptr);
    auto type = [&](const QString& text) {
        for (const QChar ch : text)
            pressKeyIn(&view, ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(ch));
    };
    auto intoCell = [&](int row, int column) {
        view.setTextCursor(table->cellAt(row, column).lastCursorPosition());
    };
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"typing in the first cell", [&] { type(QStringLiteral("Name")); }},
        {"typing in the second", [&] {
             intoCell(0, 1);
             type(QStringLiteral("A longer heading of several words"));
         }},
        {"narrower", [&] { view.resize(520, 500); }},
        {"wider again", [&] { view.resize(760, 500); }},
        {"typing a long line in the first", [&] {
             intoCell(1, 0);
             type(kLatin);
         }},
        {"narrower once more", [&] { view.resize(600, 500); }},
        {"as wide as at first", [&] { view.resize(760, 500); }},
    };
    for (const auto& s : steps) {
        s.step();
        runEventLoop(0);
        flow->finish();
        EXPECT_EQ(describe(*view.document()),
                  qtLayoutOf(*view.document(), view.document()->textWidth()))
            << s.what;
        auto widthOf = [&](int column) {
            return flow->blockBoundingRect(table->cellAt(0, column).firstCursorPosition().block())
                .width();
        };
        for (int column = 1; column < 3; ++column)
            EXPECT_NEAR(widthOf(column), widthOf(0), 1.0)
                << s.what << ", column " << column;
    }
}

// A numbered paragraph's marker keeps a gap before its text that grows with the text's size: the
// ink of "1." ends a share of an em before the line's text starts. Markers the view draws itself
// (an item read with its marker's offset from the text) keep it too, where a fixed offset would
// bring a large marker against its text.
TEST(FlowLayoutTest, AListMarkersGapGrowsWithItsTextsSize) {
    const struct {
        const char* name;
        bool offset;
    } kinds[] = {{"the layout's marker", false}, {"a marker at an offset", true}};
    for (const auto& kind : kinds) {
        for (const double points : {12.0, 20.0, 48.0}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(points));
            auto doc = viewDocument();
            QTextCursor c(doc.get());
            c.insertText(QStringLiteral("Heading"));
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDecimal);
            list.setIndent(2);
            c.createList(list);
            if (kind.offset) {
                QTextBlockFormat own;
                own.setProperty(richtext::ListMarkerOffset, -24.0);
                own.setProperty(QTextFormat::ListStyle,
                                int(QTextListFormat::ListStyleUndefined));
                c.mergeBlockFormat(own);
            }
            QTextCursor all(doc.get());
            all.select(QTextCursor::Document);
            QTextCharFormat size;
            size.setFontPointSize(points);
            all.mergeCharFormat(size);
            useFlow(*doc, 600);
            QImage image(600, 200, QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                QAbstractTextDocumentLayout::PaintContext context;
                context.palette.setColor(QPalette::Text, Qt::black);
                doc->documentLayout()->draw(&painter, context);
                richtext::paintOwnListMarkers(painter, *doc, QRectF(image.rect()),
                                              context.palette);
            }
            const QTextBlock block = doc->begin();
            const double textStart = doc->documentLayout()->blockBoundingRect(block).left() +
                                     block.layout()->lineAt(0).naturalTextRect().left();
            int markerInk = -1;
            for (int x = 0; x < int(textStart); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 128) markerInk = x;
            ASSERT_GE(markerInk, 0) << "no marker drawn";
            const double em = QFontInfo(QTextCursor(block).charFormat().font()).pixelSize();
            EXPECT_GE(textStart - (markerInk + 1), 0.2 * em)
                << "marker ink ends at " << markerInk << ", text starts at " << textStart;
        }
    }
}

// A long document shows at once: the view lays out what it shows, the rest follows in slices from
// the event loop, and what they end with is Qt's layout of the document (at the new width too,
// after the view was made narrower on the way).
TEST(FlowLayoutTest, ALongDocumentIsLaidOutInSlicesFromTheEventLoop) {
    appkit::TextViewWidget view;
    view.resize(520, 400);
    view.show();
    auto* doc = new QTextDocument;
    {
        QTextCursor c(doc);
        for (int i = 0; c.position() < 2 * FlowLayout::kLaidOutAtOnceCharacters; ++i) {
            c.insertText(QStringLiteral("%1 ").arg(i) + (i % 3 ? kLatin : kJapanese));
            c.insertBlock();
        }
    }
    view.replaceDocument(doc);
    auto* flow = qobject_cast<FlowLayout*>(view.document()->documentLayout());
    ASSERT_NE(flow, nullptr);
    EXPECT_FALSE(flow->isComplete()) << "laid out whole before it was shown";
    // What is asked for is there at once, wherever it lies.
    const QTextBlock middle = view.document()->findBlockByNumber(view.document()->blockCount() / 2);
    EXPECT_GT(flow->blockBoundingRect(middle).height(), 0);
    EXPECT_GT(middle.layout()->lineCount(), 0);
    runEventLoop(30);
    view.resize(400, 400);
    EXPECT_TRUE(runEventLoopUntil([&] { return flow->isComplete(); }, 20000));
    EXPECT_EQ(describe(*view.document()),
              qtLayoutOf(*view.document(), view.document()->textWidth()));
}

// A frame of its own (not a table) is for Qt's layout: the view's document switches to it when
// one comes in, and back when it goes; the text stays and the view keeps painting.
TEST(FlowLayoutTest, AFrameOfItsOwnSwitchesToQtsLayoutAndBack) {
    appkit::TextViewWidget view;
    view.resize(500, 400);
    view.show();
    QTextDocument* doc = view.document();
    doc->setUndoRedoEnabled(true);
    QTextCursor c(doc);
    c.insertText(kLatin);
    ASSERT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    QTextTable* table = c.insertTable(2, 2);
    runEventLoop(0);
    EXPECT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr) << "a table stays";
    table->cellAt(1, 1).firstCursorPosition().insertTable(2, 2);
    runEventLoop(0);
    EXPECT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr)
        << "so does a table in a table";
    // A table that grows to thousands of cells goes to Qt's layout (its copy would cost each
    // key in it too much), and comes back when it shrinks again.
    table->appendRows(2100);
    runEventLoop(0);
    EXPECT_EQ(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr) << "a grown table";
    doc->undo();
    runEventLoop(0);
    EXPECT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    c.movePosition(QTextCursor::End);
    c.insertFrame(QTextFrameFormat());
    runEventLoop(0);
    EXPECT_EQ(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    doc->undo();
    runEventLoop(0);
    EXPECT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    EXPECT_TRUE(doc->toPlainText().startsWith(kLatin));
    // So is a new table of thousands of cells.
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.insertTable(2000, 3);
    runEventLoop(0);
    EXPECT_EQ(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    doc->undo();
    runEventLoop(0);
    EXPECT_NE(qobject_cast<FlowLayout*>(doc->documentLayout()), nullptr);
    // The view follows the layout it has now: its size reports and its paint.
    EXPECT_GT(doc->documentLayout()->documentSize().height(), 20);
    const QImage shown = view.viewport()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
}

// hitTest answers as Qt's layout does everywhere (margins, gaps between paragraphs, beside and
// below the text), and the caret's place leads back to its position.
TEST(FlowLayoutTest, HitsAndCaretPlacesRoundTrip) {
    for (const Case& c : {kCases[1], kCases[3], kCases[5], kCases[7], kCases[9]}) {
        auto doc = build(c);
        std::unique_ptr<QTextDocument> qt(doc->clone());
        for (const char* name : {"wide.png", "tall.png"})
            qt->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(name)),
                            doc->resource(QTextDocument::ImageResource, QUrl(QLatin1String(name))));
        qt->setDefaultTextOption(doc->defaultTextOption());
        useQt(*qt, 380);
        useFlow(*doc, 380);
        const QSizeF size = doc->documentLayout()->documentSize();
        int differences = 0;
        for (double y = -10; y < size.height() + 20; y += 3.7) {
            for (double x = -5; x < size.width() + 10; x += 23.3) {
                for (auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                    const int flowHit = doc->documentLayout()->hitTest(QPointF(x, y), accuracy);
                    const int qtHit = qt->documentLayout()->hitTest(QPointF(x, y), accuracy);
                    if (flowHit != qtHit && ++differences < 5)
                        ADD_FAILURE() << c.name << ": hit at " << x << "," << y << " accuracy "
                                      << accuracy << ": " << flowHit << " against " << qtHit;
                }
            }
        }
        EXPECT_EQ(differences, 0) << c.name;
        // The caret of each position, hit in the middle of its line, gives the position back
        // (in a table's cell: what Qt's layout gives there).
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QRectF rect = doc->documentLayout()->blockBoundingRect(b);
            const bool inTable = doc->frameAt(b.position()) != doc->rootFrame();
            for (int offset = 0; offset < b.length(); offset += 7) {
                const QTextLine line = b.layout()->lineForTextPosition(offset);
                if (!b.layout()->isValidCursorPosition(offset)) continue; // inside a surrogate pair
                if (offset < b.text().size() &&
                    b.text().at(offset) == QChar::ObjectReplacementCharacter)
                    continue; // a picture's middle lies after it
                const QPointF caret(rect.left() + line.cursorToX(offset),
                                    rect.top() + line.y() + line.height() / 2);
                const int hit = doc->documentLayout()->hitTest(caret, Qt::FuzzyHit);
                const int expected = inTable ? qt->documentLayout()->hitTest(caret, Qt::FuzzyHit)
                                             : b.position() + offset;
                EXPECT_EQ(hit, expected) << c.name << " block " << b.blockNumber();
            }
        }
    }
}

// What the view shows with the flow layout: the picture Qt's layout paints of the same document,
// with a selection, the extra selections of spelling and find, a full-width line and the caret.
TEST(FlowLayoutTest, TheViewPaintsWhatQtsLayoutPaints) {
    auto source = viewDocument();
    for (const Case& c : kCases) {
        const auto part = build(c);
        QTextCursor end(source.get());
        end.movePosition(QTextCursor::End);
        if (end.position() > 0) end.insertBlock();
        end.insertFragment(QTextDocumentFragment(part.get()));
    }
    {
        QTextCursor c(source.get());
        c.setPosition(source->findBlockByNumber(1).position());
        QTextBlockFormat shaded;
        shaded.setBackground(QColor(250, 240, 200));
        c.mergeBlockFormat(shaded);
    }
    appkit::TextViewWidget view;
    QTextEdit reference;
    for (QTextEdit* edit : {static_cast<QTextEdit*>(&view), &reference}) {
        edit->setFrameShape(QFrame::NoFrame);
        edit->resize(520, 3000);
    }
    auto* ours = source->clone();
    for (const char* name : {"wide.png", "tall.png"})
        ours->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(name)),
                          source->resource(QTextDocument::ImageResource, QUrl(QLatin1String(name))));
    auto* theirs = source->clone(&reference);
    for (const char* name : {"wide.png", "tall.png"})
        theirs->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(name)),
                            source->resource(QTextDocument::ImageResource, QUrl(QLatin1String(name))));
    view.replaceDocument(ours);
    reference.setDocument(theirs);
    reference.setPalette(view.palette());
    ASSERT_NE(qobject_cast<FlowLayout*>(view.document()->documentLayout()), nullptr);
    ASSERT_EQ(qobject_cast<FlowLayout*>(reference.document()->documentLayout()), nullptr);
    view.show();
    reference.show();

    auto selectAndMark = [](QTextEdit& edit) {
        QTextCursor selection(edit.document());
        selection.setPosition(30);
        selection.setPosition(420, QTextCursor::KeepAnchor);
        edit.setTextCursor(selection);
        QList<QTextEdit::ExtraSelection> extras;
        QTextEdit::ExtraSelection spelling;
        spelling.cursor = QTextCursor(edit.document());
        spelling.cursor.setPosition(500);
        spelling.cursor.setPosition(507, QTextCursor::KeepAnchor);
        spelling.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        spelling.format.setUnderlineColor(Qt::red);
        extras << spelling;
        QTextEdit::ExtraSelection found;
        found.cursor = QTextCursor(edit.document());
        found.cursor.setPosition(600);
        found.cursor.setPosition(640, QTextCursor::KeepAnchor);
        found.format.setBackground(Qt::yellow);
        extras << found;
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(edit.document());
        line.cursor.setPosition(700);
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.format.setBackground(QColor(220, 230, 255));
        extras << line;
        edit.setExtraSelections(extras);
    };
    selectAndMark(view);
    selectAndMark(reference);
    runEventLoopUntil([&] {
        return static_cast<FlowLayout*>(view.document()->documentLayout())->isComplete();
    });
    runEventLoop(50);
    const QImage ourImage = view.viewport()->grab().toImage();
    const QImage theirImage = reference.viewport()->grab().toImage();
    ASSERT_EQ(ourImage.size(), theirImage.size());
    int differing = 0;
    for (int y = 0; y < ourImage.height(); ++y)
        for (int x = 0; x < ourImage.width(); ++x)
            if (ourImage.pixel(x, y) != theirImage.pixel(x, y)) ++differing;
    if (differing) {
        ourImage.save(QStringLiteral("/tmp/flow-ours.png"));
        theirImage.save(QStringLiteral("/tmp/flow-theirs.png"));
    }
    EXPECT_EQ(differing, 0);

    // The caret and the input method's pre-edit text, drawn by the layouts themselves.
    for (QTextDocument* doc : {view.document(), reference.document()}) {
        QTextBlock block = doc->findBlock(700);
        block.layout()->setPreeditArea(700 - block.position(), QStringLiteral("へんかん"));
        doc->markContentsDirty(block.position(), block.length());
    }
    auto paint = [](QTextDocument* doc, int cursor) {
        QImage image(520, 1400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(image.rect());
        context.cursorPosition = cursor;
        doc->documentLayout()->draw(&painter, context);
        return image;
    };
    for (int cursor : {0, 703, -3}) {
        EXPECT_EQ(paint(view.document(), cursor), paint(reference.document(), cursor))
            << "caret " << cursor;
    }
}

} // namespace
