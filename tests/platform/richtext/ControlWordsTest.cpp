// The table of control words: each name found, and only its own; every word the writer writes is
// one the reader knows, written as its kind asks (a value with its number, a destination at a
// group's start, a flag without a number).
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfTokenizer.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/TableGrid.h"
#include "platform/richtext/TextLengths.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace richtext;

namespace {

TEST(ControlWords, TheTableIsSortedAndEachNameFindsItsOwnWord) {
    const ControlWord* previous = nullptr;
    for (const ControlWord& word : kControlWords) {
        const std::string name(word.name);
        if (previous) {
            EXPECT_LT(previous->name, word.name) << "out of order or twice: " << name;
        }
        previous = &word;
        EXPECT_EQ(findControlWord(word.name), &word) << name;
        // Neither a longer nor a shorter name finds this word.
        const ControlWord* longer = findControlWord(name + "x");
        EXPECT_TRUE(!longer || longer->name == name + "x") << name;
        const ControlWord* shorter = findControlWord(word.name.substr(0, word.name.size() - 1));
        EXPECT_TRUE(!shorter || shorter->name.size() + 1 == word.name.size()) << name;
        switch (word.kind) {
        case WordKind::Toggle: EXPECT_EQ(word.value, 1) << name << ": a bare toggle is on"; break;
        case WordKind::Symbol: EXPECT_GT(word.value, 0) << name << ": the character it is"; break;
        case WordKind::Flag:
        case WordKind::Destination: EXPECT_EQ(word.value, 0) << name; break;
        case WordKind::Value: break;
        }
    }
    for (const char* unknown : {"", "B", "Bold", "bb", "zzz", "abcdefghijklmnopqrstuvwxyzabcdef"})
        EXPECT_EQ(findControlWord(unknown), nullptr) << unknown;
}

QTextCharFormat plain() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Helvetica")});
    f.setFontPointSize(12);
    return f;
}

// A document that has something of every kind the writer writes: each character attribute, each
// paragraph attribute, lists, tables (nested, merged, bordered, a share of the text wide),
// links, ruby and pictures.
void fillWithEverything(QTextDocument& doc) {
    QTextCursor c(&doc);
    const QTextCharFormat base = plain();
    auto run = [&](const QString& text, const std::function<void(QTextCharFormat&)>& set) {
        QTextCharFormat f = base;
        set(f);
        c.insertText(text, f);
    };
    run(QStringLiteral("bold "), [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    run(QStringLiteral("italic "), [](QTextCharFormat& f) { f.setFontItalic(true); });
    run(QStringLiteral("struck "), [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    for (auto style : {QTextCharFormat::SingleUnderline, QTextCharFormat::DotLine,
                       QTextCharFormat::DashUnderline, QTextCharFormat::DashDotLine,
                       QTextCharFormat::DashDotDotLine, QTextCharFormat::WaveUnderline}) {
        run(QStringLiteral("under "), [style](QTextCharFormat& f) {
            f.setUnderlineStyle(style);
            f.setUnderlineColor(Qt::red);
        });
    }
    run(QStringLiteral("up "), [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    run(QStringLiteral("down "), [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    run(QStringLiteral("small "), [](QTextCharFormat& f) { f.setFontCapitalization(QFont::SmallCaps); });
    run(QStringLiteral("caps "), [](QTextCharFormat& f) { f.setFontCapitalization(QFont::AllUppercase); });
    run(QStringLiteral("colours "), [](QTextCharFormat& f) {
        f.setForeground(Qt::blue);
        f.setBackground(Qt::yellow);
        f.setFontPointSize(10.5);
    });
    run(QStringLiteral("日本語\tと\u2028改行 "), [](QTextCharFormat&) {});
    run(QStringLiteral("link"), [](QTextCharFormat& f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("https://example.org/"));
    });
    run(QStringLiteral("漢字"), [](QTextCharFormat& f) {
        f.setProperty(RubyText, QStringLiteral("かんじ"));
        f.setProperty(RubyAlignment, QStringLiteral("ad"));
        f.setProperty(RubyRaise, 11);
    });

    // Paragraphs: alignments, indents, spacing, each kind of line height and tab, direction,
    // a page break, a heading and bordered paragraphs in every line style.
    const QList<QTextBlockFormat> blocks = [] {
        QList<QTextBlockFormat> list;
        for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify}) {
            QTextBlockFormat b;
            b.setAlignment(a);
            list.append(b);
        }
        QTextBlockFormat spaced;
        spaced.setLeftMargin(20);
        spaced.setRightMargin(20);
        spaced.setTextIndent(-10);
        spaced.setTopMargin(6);
        spaced.setBottomMargin(6);
        spaced.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab),
                                QTextOption::Tab(80, QTextOption::RightTab),
                                QTextOption::Tab(120, QTextOption::CenterTab),
                                QTextOption::Tab(160, QTextOption::DelimiterTab, QChar('.'))});
        list.append(spaced);
        for (auto type : {QTextBlockFormat::ProportionalHeight, QTextBlockFormat::FixedHeight,
                          QTextBlockFormat::MinimumHeight, QTextBlockFormat::LineDistanceHeight}) {
            QTextBlockFormat b;
            b.setLineHeight(type == QTextBlockFormat::ProportionalHeight ? 150 : 18, type);
            list.append(b);
        }
        QTextBlockFormat other;
        other.setLayoutDirection(Qt::RightToLeft);
        other.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        other.setHeadingLevel(2);
        list.append(other);
        for (auto style :
             {QTextFrameFormat::BorderStyle_Solid, QTextFrameFormat::BorderStyle_Double,
              QTextFrameFormat::BorderStyle_Dotted, QTextFrameFormat::BorderStyle_Dashed,
              QTextFrameFormat::BorderStyle_DotDash, QTextFrameFormat::BorderStyle_DotDotDash,
              QTextFrameFormat::BorderStyle_Inset, QTextFrameFormat::BorderStyle_Outset,
              QTextFrameFormat::BorderStyle_Groove, QTextFrameFormat::BorderStyle_Ridge}) {
            QTextBlockFormat b;
            ParagraphBorders borders;
            borders.top = borders.left = borders.bottom = borders.right =
                BorderLine{1, style, QColor(Qt::darkGreen)};
            borders.spacing = 2;
            setParagraphBorders(b, borders);
            list.append(b);
        }
        return list;
    }();
    for (const QTextBlockFormat& b : blocks) {
        c.insertBlock(b, base);
        c.insertText(QStringLiteral("paragraph"), base);
    }

    // Lists: bullets, numbers with a start and a level text, a marker of its own, nested.
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.insertBlock(QTextBlockFormat(), base);
    c.insertText(QStringLiteral("bullet"), base);
    c.createList(bullets);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    numbers.setProperty(ListStartNumber, 3);
    numbers.setProperty(ListLevelText, QStringLiteral("%1.%2."));
    c.insertBlock(QTextBlockFormat(), base);
    c.insertText(QStringLiteral("number"), base);
    c.createList(numbers);
    QTextListFormat own;
    own.setStyle(QTextListFormat::ListDisc);
    own.setProperty(ListMarkerName, QStringLiteral("hyphen"));
    QTextBlockFormat placed;
    placed.setProperty(ListMarkerOffset, -12.0);
    c.insertBlock(placed, base);
    c.insertText(QStringLiteral("hyphen"), base);
    c.createList(own);
    for (auto style : {QTextListFormat::ListCircle, QTextListFormat::ListSquare,
                       QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
                       QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman}) {
        QTextListFormat f;
        f.setStyle(style);
        c.insertBlock(QTextBlockFormat(), base);
        c.insertText(QStringLiteral("item"), base);
        c.createList(f);
    }

    // Tables: bordered, centred, padded, cells in colours and borders of their own, aligned,
    // merged both ways, and a table nested in a cell; then one a share of the text wide.
    c.insertBlock(QTextBlockFormat(), base);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellSpacing(0);
    tf.setCellPadding(4);
    tf.setAlignment(Qt::AlignHCenter);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                  QTextLength(QTextLength::PercentageLength, 20),
                                  QTextLength(QTextLength::VariableLength, 0)});
    QTextTable* t = c.insertTable(3, 3, tf);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("c"), base);
    const QTextCharFormat::VerticalAlignment aligns[] = {
        QTextCharFormat::AlignMiddle, QTextCharFormat::AlignBottom, QTextCharFormat::AlignTop};
    for (int col = 0; col < 3; ++col) {
        QTextTableCellFormat cf = t->cellAt(0, col).format().toTableCellFormat();
        cf.setVerticalAlignment(aligns[col]);
        cf.setBackground(QColor(200, 220, 240));
        cf.setLeftPadding(4);
        cf.setTopBorder(1);
        cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Double);
        cf.setTopBorderBrush(Qt::red);
        t->cellAt(0, col).setFormat(cf);
    }
    t->mergeCells(1, 0, 2, 1);
    t->mergeCells(1, 1, 1, 2);
    QTextTableCellFormat merged = t->cellAt(1, 1).format().toTableCellFormat();
    merged.setProperty(TableCellMergedCells, true);
    t->cellAt(1, 1).setFormat(merged);
    QTextCursor inCell = t->cellAt(2, 2).lastCursorPosition();
    QTextTable* nested = inCell.insertTable(1, 2, tf);
    nested->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("n"), base);
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    QTextTableFormat share;
    share.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    share.setAlignment(Qt::AlignRight);
    QTextTable* wide = c.insertTable(1, 2, share);
    wide->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("w"), base);
    c = wide->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);

    // Pictures: PNG, and one of another kind that is written as PNG.
    for (const char* kind : {"pasted:png", "pasted:bmp"}) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        doc.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kind)), image);
        QTextImageFormat img;
        img.setName(QString::fromLatin1(kind));
        img.setWidth(20);
        img.setHeight(20);
        c.insertImage(img);
    }
    c.insertText(QStringLiteral(" end"), base);
}

// Each control word of the RTF outside the groups the reader skips whole, with what is wrong
// with it for the reader: empty where nothing is.
std::map<std::string, std::string> wordsOf(const QByteArray& rtf) {
    std::map<std::string, std::string> words;
    RtfTokenizer tokens(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
    int depth = 0;
    int skippedFrom = -1; // the depth of the skipped group being passed
    bool groupStart = false, starred = false;
    for (RtfToken t = tokens.next(); t.type != RtfTokenType::End; t = tokens.next()) {
        const bool atGroupStart = groupStart || starred;
        groupStart = t.type == RtfTokenType::GroupOpen;
        starred = t.type == RtfTokenType::ControlSymbol && t.symbol == '*' && atGroupStart;
        if (t.type == RtfTokenType::GroupOpen) ++depth;
        if (t.type == RtfTokenType::GroupClose && depth-- == skippedFrom) skippedFrom = -1;
        if (t.type != RtfTokenType::ControlWord || skippedFrom >= 0) continue;
        const std::string name(t.word);
        std::string& fault = words[name];
        const ControlWord* word = findControlWord(t.word);
        if (!word) {
            fault = "unknown to the reader";
            continue;
        }
        switch (word->kind) {
        case WordKind::Value:
            if (!t.hasParam) fault = "a value word without its value";
            break;
        case WordKind::Toggle: break; // bare it is on, as the reader takes it
        case WordKind::Destination:
            if (!atGroupStart) fault = "a destination not at a group's start";
            [[fallthrough]];
        case WordKind::Flag:
        case WordKind::Symbol:
            if (t.hasParam) fault = "a parameter that the reader does not read";
            break;
        }
        if (word->action == WordAction::SkippedDestination) skippedFrom = depth;
    }
    return words;
}

TEST(ControlWords, EveryWordTheWriterWritesIsOneTheReaderKnows) {
    QTextDocument doc;
    fillWithEverything(doc);
    RtfWriteOptions package;
    package.attachments = [](const QString& name, const QByteArray&) { return name; };
    std::set<std::string> seen;
    for (const QByteArray& rtf : {writeRtf(&doc), writeRtf(&doc, package)}) {
        ASSERT_FALSE(rtf.isEmpty());
        for (const auto& [name, fault] : wordsOf(rtf)) {
            seen.insert(name);
            EXPECT_EQ(fault, "") << "\\" << name;
        }
    }
    // The document reached the writer's lists, tables, borders, ruby, links and attachments.
    for (const char* word : {"listtable", "listoverride", "levelmarker", "nesttableprops", "clmgf",
                             "clvmgf", "clvertalb", "clbrdrt", "brdrdashd", "trwWidth", "fldinst",
                             "NeXTGraphic", "pngblip", "uldashdd", "slleading", "tqdec", "outlinelevel"})
        EXPECT_TRUE(seen.count(word)) << "the document wrote no \\" << word;
}

// The writer's words read back as what they were written for: the styles of borders and
// underlines come back as they went out.
TEST(ControlWords, BorderAndUnderlineStylesComeBackAsWritten) {
    QTextDocument doc;
    fillWithEverything(doc);
    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok);
    auto bordersOf = [](const QTextDocument& d) {
        std::vector<int> styles;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            if (hasParagraphBorders(b.blockFormat()))
                styles.push_back(paragraphBorders(b.blockFormat()).top.style);
        return styles;
    };
    auto underlinesOf = [](const QTextDocument& d) {
        std::vector<int> styles;
        for (QTextBlock::iterator it = d.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().underlineStyle() != QTextCharFormat::NoUnderline)
                styles.push_back(it.fragment().charFormat().underlineStyle());
        return styles;
    };
    EXPECT_EQ(bordersOf(back), bordersOf(doc));
    EXPECT_EQ(underlinesOf(back), underlinesOf(doc));
}

// A word without its parameter takes its default: the same whichever destination reads it.
TEST(ControlWords, BareWordsTakeTheirDefaults) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");
    const QByteArray picture = "{\\pict\\pngblip\\picwgoal1440\\pichgoal720\\picscalex\\picscaley " +
                               png.toHex() + "}";
    struct Case {
        const char* body;
        std::function<void(const QTextDocument&)> check;
    };
    const Case cases[] = {
        {"\\fs40 a\\fs b", [](const QTextDocument& d) {
             EXPECT_EQ(d.begin().begin().fragment().charFormat().fontPointSize(), 20);
             EXPECT_EQ(d.begin().charFormat().fontPointSize(), 12) << "\\fs alone is 12 pt";
         }},
        {"\\b\\i\\ul\\up a", [](const QTextDocument& d) {
             const QTextCharFormat f = d.begin().begin().fragment().charFormat();
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
             EXPECT_TRUE(f.fontItalic());
             EXPECT_EQ(f.underlineStyle(), QTextCharFormat::SingleUnderline);
             EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
         }},
        {"\\uc\\u26085?x", [](const QTextDocument& d) {
             EXPECT_EQ(d.begin().text(), QStringLiteral("日x")) << "\\uc alone skips one";
         }},
        {picture.constData(), [](const QTextDocument& d) {
             // \picscalex and \picscaley alone are 100 %: the picture is as large as its goal.
             const QTextImageFormat f = d.begin().begin().fragment().charFormat().toImageFormat();
             ASSERT_TRUE(f.isValid());
             EXPECT_NEAR(f.width(), LengthScale::current().fromTwips(1440), 0.5);
             EXPECT_NEAR(f.height(), LengthScale::current().fromTwips(720), 0.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(QByteArray("{\\rtf1\\ansi ") + c.body + "}", &doc).ok);
        c.check(doc);
    }
}

} // namespace
