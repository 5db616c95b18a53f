// The text view and scroll view as the program reaches them by message: RTF and RTFD, PDF,
// printing, undo through the window's undo manager, the rich clipboard and the view settings.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/kernel/NSData.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/objc/Handles.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/TableChain.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QtPrintSupport/QPrinter> // the module of the shared printer

using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

QByteArray bytesOf(objc::Id data) {
    auto* d = dynamic_cast<appkit::NSData*>(data);
    return d ? d->data() : QByteArray();
}

int imageCount(const QTextDocument* doc) {
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) ++n;
    return n;
}

QByteArray redSquarePng() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::string pdfText(const QString& pdfPath) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdfPath, "-"});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().toStdString();
}

} // namespace

TEST_F(TextViewTest, TheScrollViewShowsTheTextViewAndItsScrollers) {
    objc::Id scroll = area->handle();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(objc::NSStringFromClass(scroll), "NSScrollView");
    EXPECT_EQ(objc::NSStringFromClass(textView()), "NSTextView");
    EXPECT_EQ(objc::send(scroll, "documentView").asId(), textView());

    objc::send(scroll, "setHasHorizontalScroller:", false);
    EXPECT_EQ(objc::send(scroll, "horizontalScroller").asId(), nullptr);
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line\n";
    area->setText(text);
    objc::Id vertical = objc::send(scroll, "verticalScroller").asId();
    ASSERT_NE(vertical, nullptr);
    ASSERT_TRUE(waitFor([&] { return editor()->verticalScrollBar()->maximum() > 0; }));
    objc::send(vertical, "setFloatValue:", 1.0);
    EXPECT_EQ(editor()->verticalScrollBar()->value(), editor()->verticalScrollBar()->maximum());
    objc::send(vertical, "setFloatValue:", 0.0);
    EXPECT_EQ(editor()->verticalScrollBar()->value(), 0);

    // The see-through window sends these; the background comes back with YES.
    objc::Id white =
        objc::send(objc::NSClassFromString("NSColor"), "colorWithCalibratedWhite:alpha:", 1.0, 0.3)
            .asId();
    objc::send(textView(), "setBackgroundColor:", white);
    EXPECT_EQ(area->backgroundColor(), rt::Color::fromRGBA(255, 255, 255, 77));
    objc::send(scroll, "setDrawsBackground:", false);
    objc::send(textView(), "setDrawsBackground:", false);
    EXPECT_FALSE(objc::send(textView(), "drawsBackground").asBool());
    EXPECT_FALSE(editor()->viewport()->autoFillBackground());
    objc::send(textView(), "setDrawsBackground:", true);
    EXPECT_TRUE(editor()->viewport()->autoFillBackground());

    // The settings the window's Open step sends are taken.
    for (const char* sel : {"setRichText:", "setImportsGraphics:", "setAllowsUndo:",
                            "setAllowsDocumentBackgroundColorChange:"})
        EXPECT_NO_THROW(objc::send(textView(), sel, true)) << sel;
    EXPECT_NO_THROW(objc::send(textView(), "setDelegate:", objc::Id(nullptr)));
}

TEST_F(TextViewTest, RtfdRoundTripKeepsTextStylesAndPictures) {
    area->setText("画像の前 ");
    area->setSelStart(0);
    area->setSelLength(2);
    area->setSelBold(true);
    {
        QTextCursor c(editor()->document());
        c.movePosition(QTextCursor::End);
        editor()->document()->addResource(QTextDocument::ImageResource, QUrl("test:red"),
                                          redSquarePng());
        QTextImageFormat image;
        image.setName("test:red");
        c.insertImage(image);
        c.insertText(" 後😀");
    }
    const std::string package = root() + "/Doc.RTFD";
    ASSERT_TRUE(objc::send(textView(), "writeRTFDToFile:atomically:", package, true).asBool());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(package + "/TXT.rtf")).isFile());
    EXPECT_EQ(QDir(QString::fromStdString(package)).entryList(QDir::Files).size(), 2);

    auto other = makeArea(*window);
    ASSERT_TRUE(objc::send(textView(*other), "readRTFDFromFile:", package).asBool());
    EXPECT_EQ(other->text(), area->text());
    EXPECT_EQ(imageCount(editor(*other)->document()), 1);
    other->setSelStart(0);
    other->setSelLength(2);
    EXPECT_TRUE(other->selBold());
    other->setSelStart(3);
    other->setSelLength(1);
    EXPECT_FALSE(other->selBold());

    // A file that cannot be read leaves the text as it was.
    EXPECT_FALSE(
        objc::send(textView(*other), "readRTFDFromFile:", root() + "/missing.rtfd").asBool());
    writeFile(root() + "/junk.rtf", "not rtf at all");
    EXPECT_FALSE(objc::send(textView(*other), "readRTFDFromFile:", root() + "/junk.rtf").asBool());
    EXPECT_EQ(other->text(), area->text());

    // A write the text view cannot carry out is refused and leaves nothing behind.
    EXPECT_FALSE(objc::send(textView(), "writeRTFDToFile:atomically:",
                            root() + "/no/such/folder/Doc.rtfd", true)
                     .asBool());
}

TEST_F(TextViewTest, RtfFromRangeOfTheWholeTextKeepsCharactersAboveTheBmp) {
    area->setText("日本語😀end");
    const std::int64_t units = editor()->document()->characterCount() - 1;
    EXPECT_EQ(units, 8); // the emoji is two code units
    objc::Id data =
        objc::send(textView(), "RTFFromRange:", appkit::makeRangeText({0, units})).asId();
    ASSERT_NE(data, nullptr);
    const QByteArray rtf = bytesOf(data);
    EXPECT_EQ(objc::send(data, "length").asInt(), rtf.size());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument back;
    ASSERT_TRUE(richtext::readRtf(rtf, &back));
    EXPECT_EQ(back.toPlainText(), QString::fromUtf8("日本語😀end"));

    // getBytes:length: copies into the program's buffer, never past the data.
    std::string buffer(rtf.size() + 4, '#');
    objc::send(data, "getBytes:length:", reinterpret_cast<std::intptr_t>(buffer.data()),
               std::int64_t(buffer.size()));
    EXPECT_EQ(buffer.substr(0, rtf.size()), rtf.toStdString());
    EXPECT_EQ(buffer.substr(rtf.size()), "####");

    // A part of the text, a range outside it, and a range that is no range.
    QTextDocument part;
    ASSERT_TRUE(richtext::readRtf(bytesOf(objc::send(textView(), "RTFFromRange:", "{3, 2}").asId()),
                                  &part));
    EXPECT_EQ(part.toPlainText(), QString::fromUtf8("😀"));
    EXPECT_EQ(objc::send(textView(), "RTFFromRange:", "{0, 10}").asId(), nullptr);
    EXPECT_THROW(objc::send(textView(), "RTFFromRange:", "0, 9"), objc::ArgumentError);
    EXPECT_THROW(objc::send(textView(), "RTFFromRange:", std::int64_t(9)), objc::ArgumentError);
}

TEST_F(TextViewTest, SelectedRangeIsInCodeUnits) {
    area->setText("😀abc");
    objc::send(textView(), "setSelectedRange:", "{2, 2}");
    EXPECT_EQ(area->selText(), "ab");
    EXPECT_EQ(objc::send(textView(), "selectedRange").asString(), "{2, 2}");
    objc::send(textView(), "setSelectedRange:", "{4, 100}"); // held to the text
    EXPECT_EQ(area->selText(), "c");
    EXPECT_EQ(appkit::parseRangeText(" {12,3} "), (appkit::TextRange{12, 3}));
    EXPECT_FALSE(appkit::parseRangeText("{-1, 3}"));
    EXPECT_FALSE(appkit::parseRangeText("{1, 3} x"));
}

// A long table is read as parts joined by paragraphs that are no text: every range counts the
// text as `string` gives it, whatever lies before the range.
TEST_F(TextViewTest, RangesCountTheTextAsStringGivesItPastALongTable) {
    std::string rtf = "{\\rtf1\\ansi ";
    for (int r = 1; r <= 1200; ++r)
        rtf += "\\trowd\\cellx3000\\pard\\intbl row" + std::to_string(r) + "\\cell\\row\n";
    writeFile(root() + "/table.rtf", rtf + "\\pard tail END\\par}");
    ASSERT_TRUE(objc::send(textView(), "readRTFDFromFile:", root() + "/table.rtf").asBool());
    ASSERT_GE(richtext::tableJointPositions(editor()->document()).size(), 2);

    const QString shown = QString::fromStdString(objc::send(textView(), "string").asString());
    EXPECT_EQ(shown.toStdString(), area->text());
    for (const char* word : {"row1000", "END"}) {
        SCOPED_TRACE(word);
        const std::string range =
            appkit::makeRangeText({shown.indexOf(QLatin1String(word)), qsizetype(strlen(word))});
        objc::send(textView(), "setSelectedRange:", range);
        EXPECT_EQ(area->selText(), word);
        EXPECT_EQ(objc::send(textView(), "selectedRange").asString(), range);
        QTextDocument part;
        ASSERT_TRUE(richtext::readRtf(
            bytesOf(objc::send(textView(), "RTFFromRange:", range).asId()), &part));
        EXPECT_EQ(richtext::plainText(&part).trimmed().toStdString(), word);
    }

    QTextDocument whole;
    ASSERT_TRUE(richtext::readRtf(
        bytesOf(objc::send(textView(), "RTFFromRange:", appkit::makeRangeText({0, shown.size()}))
                    .asId()),
        &whole));
    EXPECT_EQ(richtext::plainText(&whole), shown);
    EXPECT_EQ(objc::send(textView(), "RTFFromRange:", appkit::makeRangeText({0, shown.size() + 1}))
                  .asId(),
              nullptr);
}

TEST_F(TextViewTest, PdfOfTheBoundsHoldsTheJapaneseTextAsText) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    area->setTextFont("ヒラギノ明朝 ProN");
    area->setText("日本語のテキストです。\nSecond line");
    const objc::NSRect bounds = objc::send(textView(), "bounds").asRect();
    EXPECT_EQ(bounds.x, 0);
    EXPECT_GT(bounds.width, 0);
    EXPECT_GT(bounds.height, 0);
    const QByteArray pdf = bytesOf(objc::send(textView(), "dataWithPDFInsideRect:", bounds).asId());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    writeFile(root() + "/out.pdf", pdf.toStdString());
    // Compared in compatibility form: the CJK faces share one glyph between an ideograph and its
    // Kangxi radical (日 U+65E5, ⽇ U+2F47), and the PDF writer's text map names the radical.
    const std::string text =
        QString::fromStdString(pdfText(QString::fromStdString(root() + "/out.pdf")))
            .normalized(QString::NormalizationForm_KC)
            .toStdString();
    EXPECT_NE(text.find("日本語のテキストです。"), std::string::npos) << text;
    EXPECT_NE(text.find("Second line"), std::string::npos) << text;

    // An empty rectangle gives empty data.
    objc::Id empty =
        objc::send(textView(), "dataWithPDFInsideRect:", objc::NSRect{0, 0, 0, 0}).asId();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(objc::send(empty, "length").asInt(), 0);
}

TEST_F(TextViewTest, PrintShowsThePanelAndPrintsOnlyWhenConfirmed) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    area->setText("印刷するテキスト");
    const QString out = QString::fromStdString(root() + "/printed.pdf");
    int shown = 0;
    bool confirm = false;
    appkit::setPrintPanelPresenter([&](QPrinter& printer, QWidget* parent) {
        ++shown;
        EXPECT_EQ(parent, editor()->window());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return confirm;
    });
    objc::send(textView(), "print:", objc::Id(nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(QFileInfo::exists(out));
    confirm = true;
    objc::send(textView(), "print:", objc::Id(nullptr));
    appkit::setPrintPanelPresenter({});
    appkit::sharedPrinter().setOutputFileName({});
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_NE(pdfText(out).find("印刷するテキスト"), std::string::npos);
}

TEST_F(TextViewTest, TheWindowsUndoManagerUndoesTypingInTheTextView) {
    objc::Id manager = objc::send(objc::windowHandle(window.get()), "undoManager").asId();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(objc::send(textView(), "undoManager").asId(), manager);
    EXPECT_FALSE(objc::send(manager, "canUndo").asBool());
    area->setFocus();
    type(editor(), "abc");
    EXPECT_TRUE(objc::send(manager, "canUndo").asBool());
    EXPECT_FALSE(objc::send(manager, "canRedo").asBool());
    objc::send(manager, "undo");
    EXPECT_EQ(area->text(), "");
    EXPECT_TRUE(objc::send(manager, "canRedo").asBool());
    objc::send(manager, "redo");
    EXPECT_EQ(area->text(), "abc");

    // Loading a document starts a new history; with undo off nothing is recorded.
    area->setText("loaded");
    EXPECT_FALSE(objc::send(manager, "canUndo").asBool());
    objc::send(textView(), "setAllowsUndo:", false);
    type(editor(), "x");
    EXPECT_FALSE(objc::send(manager, "canUndo").asBool());
}

// After an undo or a redo the selection shows what the step changed: the range whose styles it
// set back or the text it put back; a caret where it took text away or exchanged it.
TEST_F(TextViewTest, UndoAndRedoSelectWhatTheStepChanged) {
    objc::Id manager = objc::send(objc::windowHandle(window.get()), "undoManager").asId();
    area->setText("吾輩は猫である。名前はまだ無い。");
    area->setFocus();
    const auto selection = [&] { return std::pair(area->selStart(), area->selLength()); };
    using Range = std::pair<std::int64_t, std::int64_t>;

    area->setSelStart(3);
    area->setSelLength(4);
    area->setSelBold(true);
    area->setSelStart(0); // the writer moves on before undoing
    objc::send(manager, "undo");
    EXPECT_FALSE(area->selBold());
    EXPECT_EQ(selection(), Range(3, 4)) << "undoing a style";
    area->setSelStart(0);
    objc::send(manager, "redo");
    EXPECT_EQ(selection(), Range(3, 4)) << "redoing a style";

    area->setSelStart(8);
    area->setSelLength(2);
    press(editor(), Qt::Key_Delete);
    ASSERT_EQ(area->text(), "吾輩は猫である。はまだ無い。");
    objc::send(manager, "undo");
    EXPECT_EQ(selection(), Range(8, 2)) << "undoing a deletion";
    objc::send(manager, "redo");
    EXPECT_EQ(selection(), Range(8, 0)) << "redoing a deletion";

    area->setSelStart(0);
    type(editor(), "ああ");
    objc::send(manager, "undo");
    EXPECT_EQ(selection(), Range(0, 0)) << "undoing typing";
    objc::send(manager, "redo");
    EXPECT_EQ(selection(), Range(0, 2)) << "redoing typing";

    // Text exchanged for other text: a caret, so that the next key replaces nothing.
    area->setSelStart(2);
    area->setSelLength(6);
    type(editor(), "犬");
    objc::send(manager, "undo");
    EXPECT_EQ(area->text(), "ああ吾輩は猫である。はまだ無い。");
    EXPECT_EQ(area->selLength(), 0) << "undoing typing over a selection";
}

TEST_F(TextViewTest, CopiedStylesSurviveAPasteIntoAnotherTextView) {
    area->setText("Bold plain 日本");
    area->setSelStart(0);
    area->setSelLength(4);
    area->setSelBold(true);
    area->selectAll();
    area->copy();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat("text/rtf"));
    EXPECT_TRUE(clip->hasHtml());
    EXPECT_EQ(clip->text(), QString::fromUtf8("Bold plain 日本"));

    auto other = makeArea(*window);
    other->setText("> ");
    other->setSelStart(2);
    other->paste();
    EXPECT_EQ(other->text(), "> Bold plain 日本");
    other->setSelStart(2);
    other->setSelLength(4);
    EXPECT_TRUE(other->selBold());
    other->setSelStart(7);
    other->setSelLength(5);
    EXPECT_FALSE(other->selBold());

    // Plain text from elsewhere goes in as text; a file list is no text to paste.
    auto* plain = new QMimeData;
    plain->setText("plain");
    QApplication::clipboard()->setMimeData(plain);
    other->setSelStart(other->length());
    other->paste();
    EXPECT_EQ(other->text(), "> Bold plain 日本plain");
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QString::fromStdString(root() + "/a.rtf"))});
    QApplication::clipboard()->setMimeData(files);
    other->paste();
    EXPECT_EQ(other->text(), "> Bold plain 日本plain");
}

TEST_F(TextViewTest, PicturesArePastedOnlyWhileGraphicsAreImported) {
    auto* picture = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    picture->setImageData(image);
    QApplication::clipboard()->setMimeData(picture);
    area->paste();
    EXPECT_EQ(imageCount(editor()->document()), 0);
    objc::send(textView(), "setImportsGraphics:", true);
    area->paste();
    EXPECT_EQ(imageCount(editor()->document()), 1);
}

TEST_F(TextViewTest, StandardActionsAreValidatedByTheState) {
    area->setText("abc");
    objc::Id view = textView();
    auto validates = [&](const char* action) {
        objc::Class* cls = objc::lookUpClass("NSMenuItem");
        objc::Id item = cls->allocInstance();
        objc::send(item, "setAction:", objc::NSSelectorFromString(action));
        const bool ok = objc::send(view, "validateMenuItem:", item).asBool();
        objc::release(item);
        return ok;
    };
    EXPECT_FALSE(validates("copy:"));
    EXPECT_FALSE(validates("cut:"));
    EXPECT_TRUE(validates("selectAll:"));
    EXPECT_TRUE(validates("performFindPanelAction:"));
    objc::send(view, "selectAll:", objc::Id(nullptr));
    EXPECT_TRUE(validates("copy:"));
    objc::send(view, "cut:", objc::Id(nullptr));
    EXPECT_EQ(area->text(), "");
    EXPECT_TRUE(validates("undo:"));
    objc::send(view, "undo:", objc::Id(nullptr));
    EXPECT_EQ(area->text(), "abc");
    EXPECT_NO_THROW(objc::send(view, "performFindPanelAction:", objc::Id(nullptr)));
}

// A selection of an editor without the keys (another control or another window has them) steps
// back to a light highlight behind the text, which keeps its own colours: in both orientations,
// at any magnification and in either horizontal layout (a frame of its own switches to Qt's).
TEST_F(TextViewTest, AnInactiveSelectionShowsALightHighlightBehindTheTextsOwnColours) {
    const auto isRed = [](QColor c) { return c.red() > 240 && c.green() < 30 && c.blue() < 30; };
    editor()->setHidesSelectionWhenInactive(true);
    const QColor highlight = editor()->palette().color(QPalette::Inactive, QPalette::Highlight);
    const QColor background = editor()->backgroundColor();
    // Light: nearer the background than the active highlight is.
    ASSERT_GT(highlight.lightness(),
              editor()->palette().color(QPalette::Active, QPalette::Highlight).lightness());
    ASSERT_NE(highlight, background);
    const QString word = "<span style='color:#ff0000; font-size:40px'>赤い文字の行</span>";

    extraAreas.push_back(makeArea(*window));
    appkit::TextViewWidget* other = editor(*extraAreas.back());
    QWidget otherWindow;
    otherWindow.setGeometry(100, 100, 200, 100);
    struct Case {
        const char* name;
        int orientation;
        double zoom;
        bool ownFrame;
        bool otherWindowActive;
    };
    for (const Case& k :
         {Case{"plain", 0, 1.0, false, false}, Case{"zoomed", 0, 1.5, false, false},
          Case{"framed", 0, 1.0, true, false}, Case{"vertical", 1, 1.0, false, false},
          Case{"another window", 0, 1.0, false, true}}) {
        SCOPED_TRACE(k.name);
        editor()->setHtml(word);
        if (k.ownFrame) {
            QTextCursor end(editor()->document());
            end.movePosition(QTextCursor::End);
            end.insertFrame(QTextFrameFormat());
        }
        objc::send(textView(), "setLayoutOrientation:", k.orientation);
        objc::send(objc::send(area->handle(), "animator").asId(), "setMagnification:", k.zoom);
        if (k.otherWindowActive) {
            otherWindow.show();
            QApplication::setActiveWindow(&otherWindow);
        } else {
            other->setFocus();
        }
        ASSERT_TRUE(waitFor([&] { return !editor()->hasFocus(); }, 1000));

        QTextCursor c = editor()->textCursor();
        c.clearSelection();
        editor()->setTextCursor(c);
        QApplication::processEvents();
        const QImage unselected = editor()->viewport()->grab().toImage();
        c.select(QTextCursor::Document);
        editor()->setTextCursor(c);
        QApplication::processEvents();
        const QImage selected = editor()->viewport()->grab().toImage();
        ASSERT_EQ(selected.size(), unselected.size());

        int red = 0, lostRed = 0, highlighted = 0, highlightedBefore = 0;
        for (int y = 0; y < selected.height(); ++y)
            for (int x = 0; x < selected.width(); ++x) {
                if (isRed(unselected.pixelColor(x, y))) {
                    ++red;
                    lostRed += !isRed(selected.pixelColor(x, y));
                }
                highlighted += selected.pixelColor(x, y) == highlight;
                highlightedBefore += unselected.pixelColor(x, y) == highlight;
            }
        ASSERT_GT(red, 100);
        EXPECT_EQ(lostRed, 0);
        EXPECT_GT(highlighted, red) << "the highlight shows behind the word";
        EXPECT_EQ(highlightedBefore, 0);

        if (k.otherWindowActive) otherWindow.hide();
        QApplication::setActiveWindow(editor()->window());
        editor()->setFocus();
        ASSERT_TRUE(waitFor([&] { return editor()->hasFocus(); }, 1000));
    }
}
