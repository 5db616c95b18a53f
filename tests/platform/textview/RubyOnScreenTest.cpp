// A ruby's reading stands on screen small above its base, in room the line makes for it; the
// text beside the base has none above it.

#include "platform/textview/TextViewFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace textview_test;

namespace {

class RubyOnScreen : public TextViewTest {};

// 紫陽花(あじさい)の花: the reading over the first three characters.
const char* const kRuby =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 Noto Serif CJK JP;}}\\f0\\fs36 "
    "{\\field{\\*\\fldinst EQ \\\\o\\\\ac(\\\\s\\\\up 11(\\u12354?\\u12376?\\u12373?\\u12356?),"
    "\\u32043?\\u38525?\\u33457?)}{\\fldrslt }}\\u12398?\\u33457?\\par}";

int inkIn(const QImage& shot, const QRect& area) {
    int ink = 0;
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 160) ++ink;
    return ink;
}

TEST_F(RubyOnScreen, TheReadingStandsAboveItsBaseOnly) {
    const std::string path = root() + "/ruby.rtf";
    writeFile(path, kRuby);
    ASSERT_TRUE(objc::send(textView(), "readRTFDFromFile:", path).asBool());
    appkit::TextViewWidget* view = editor();
    ASSERT_TRUE(waitFor([&] { return view->document()->toPlainText().startsWith(QStringLiteral("紫陽花")); }));

    const QTextBlock block = view->document()->begin();
    const QRectF rect = view->document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    ASSERT_GT(line.y(), 4) << "no room above the line";
    const double origin = rect.left() + line.x();
    const int top = int(rect.top());
    const int roomBottom = int(rect.top() + line.y()) - 1;
    const double baseEnd = origin + line.cursorToX(3);
    const double textEnd = origin + line.cursorToX(5);
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_GT(inkIn(shot, QRect(QPoint(int(origin), top), QPoint(int(baseEnd), roomBottom))), 20);
    EXPECT_EQ(inkIn(shot, QRect(QPoint(int(baseEnd) + 2, top), QPoint(int(textEnd), roomBottom))), 0);
}

} // namespace
