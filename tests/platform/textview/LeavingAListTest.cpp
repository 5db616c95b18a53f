// A paragraph taken out of a list, by the list box of the inspector bar, by the list panel's
// button or by Backspace at the item's start, lines up with the plain paragraphs around it.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/InspectorBar.h"
#include "platform/appkit/panels/TextPanels.h"
#include "platform/richtext/RtfReader.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using textview_test::waitFor;

// Plain paragraphs around two list items, the second a level deeper, as a word processor
// writes them: each item's text at its \li, its marker a quarter inch before. The plain
// paragraphs stand 30 points in.
QByteArray listDocument(bool numbered) {
    const QByteArray nfc = numbered ? "\\levelnfc0" : "\\levelnfc23";
    const QByteArray text = numbered ? "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
                                     : "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
    QByteArray levels;
    for (int level = 0; level < 2; ++level)
        levels += "{\\listlevel" + nfc + text + "\\fi-360\\li" +
                  QByteArray::number(720 * (level + 1)) + "}";
    return "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1" + levels +
           "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
           "\\pard\\li600 before\\par\n"
           "\\pard\\ls1\\ilvl0\\li720\\fi-360 first\\par\n"
           "\\pard\\ls1\\ilvl1\\li1440\\fi-360 second\\par\n"
           "\\pard\\li600 after}";
}

class LeavingAListTest : public textview_test::TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        editor()->setFocus();
        waitFor([&] { return editor()->hasFocus(); }, 1000);
        objc::send(textView(), "setUsesInspectorBar:", true);
    }

    void read(const QByteArray& rtf) {
        auto doc = std::make_unique<QTextDocument>();
        ASSERT_TRUE(richtext::readRtf(rtf, doc.get()));
        editor()->replaceDocument(doc.release());
        QApplication::processEvents();
    }
    QTextBlock block(int number) const { return editor()->document()->findBlockByNumber(number); }
    void caretAt(int blockNumber) {
        QTextCursor c(block(blockNumber));
        editor()->setTextCursor(c);
    }
    // Where the paragraph's first line starts on the screen.
    int textLeft(int blockNumber) const {
        QTextCursor c(block(blockNumber));
        return editor()->cursorRect(c).left();
    }

    void chooseNoListInTheBar() {
        QComboBox* box = nullptr;
        for (QComboBox* c : appkit::InspectorBar::find(editor())->findChildren<QComboBox*>())
            if (c->toolTip() == QStringLiteral("リスト")) box = c;
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::MouseFocusReason);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(box, &up);
    }
    void clickRemoveInThePanel() {
        objc::send(textView(), "orderFrontListPanel:", nullptr);
        appkit::TextPanel* panel = appkit::textPanelOf(editor(), appkit::TextPanelKind::List);
        ASSERT_NE(panel, nullptr);
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("リストを解除")) return b->click();
        FAIL() << "no remove button";
    }
    void backspace() { press(editor(), Qt::Key_Backspace); }
};

TEST_F(LeavingAListTest, TheParagraphLinesUpWithThePlainParagraphsAroundIt) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"the bar's list box", [this] { chooseNoListInTheBar(); }},
        {"the panel's button", [this] { clickRemoveInThePanel(); }},
        {"Backspace", [this] { backspace(); }},
    };
    for (const bool numbered : {false, true})
        for (const int item : {1, 2}) // level 1 and level 2
            for (const Way& way : ways) {
                const std::string where = std::string(way.name) +
                                          (numbered ? " numbered" : " bullet") + " level " +
                                          std::to_string(item);
                read(listDocument(numbered));
                ASSERT_NE(block(item).textList(), nullptr) << where;
                const int plainLeft = textLeft(0);
                ASSERT_EQ(textLeft(3), plainLeft) << where;
                ASSERT_GT(textLeft(item), plainLeft) << where;
                caretAt(item);
                way.leave();
                EXPECT_EQ(block(item).textList(), nullptr) << where;
                EXPECT_EQ(textLeft(item), plainLeft) << where;
                EXPECT_EQ(block(item).text(),
                          item == 1 ? QStringLiteral("first") : QStringLiteral("second"))
                    << where;
                // One undo step brings the item back as it was.
                const int itemLeft = [&] {
                    objc::send(textView(), "undo:", nullptr);
                    return textLeft(item);
                }();
                EXPECT_NE(block(item).textList(), nullptr) << where;
                EXPECT_GT(itemLeft, plainLeft) << where;
            }
}

// A paragraph made a list item here and taken out again stands where it stood.
TEST_F(LeavingAListTest, AListMadeHereAndRemovedLeavesTheParagraphWhereItWas) {
    area->setText("before\nitem\nafter");
    const int plainLeft = textLeft(1);
    caretAt(1);
    objc::send(textView(), "orderFrontListPanel:", nullptr);
    appkit::TextPanel* panel = appkit::textPanelOf(editor(), appkit::TextPanelKind::List);
    ASSERT_NE(panel, nullptr);
    for (const bool byBackspace : {false, true}) {
        panel->apply();
        ASSERT_NE(block(1).textList(), nullptr);
        EXPECT_GT(textLeft(1), plainLeft);
        caretAt(1);
        if (byBackspace)
            backspace();
        else
            clickRemoveInThePanel();
        EXPECT_EQ(block(1).textList(), nullptr) << byBackspace;
        EXPECT_EQ(textLeft(1), plainLeft) << byBackspace;
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("before\nitem\nafter"));
    }
}

} // namespace
