// The table, link, list and spacing panels: small non-modal dialogs acting on their text view,
// each change one undo step.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/TextPanels.h"
#include "platform/richtext/TextLengths.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using appkit::TextPanel;
using appkit::TextPanelKind;
using textview_test::TextViewTest;

class TextPanelsTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        area->setText("first line\nsecond line");
    }
    TextPanel* open(const char* selector, TextPanelKind kind) {
        objc::send(textView(), selector, nullptr);
        return appkit::textPanelOf(editor(), kind);
    }
    void select(int from, int to) {
        QTextCursor c = editor()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    void undo() { objc::send(textView(), "undo:", nullptr); }
    QTextCharFormat formatAt(int position) const {
        QTextCursor c(editor()->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
};

TEST_F(TextPanelsTest, EachPanelIsNonModalAndMadeOnce) {
    const std::pair<const char*, TextPanelKind> panels[] = {
        {"orderFrontTablePanel:", TextPanelKind::Table},
        {"orderFrontLinkPanel:", TextPanelKind::Link},
        {"orderFrontListPanel:", TextPanelKind::List},
        {"orderFrontSpacingPanel:", TextPanelKind::Spacing},
    };
    for (auto [selector, kind] : panels) {
        TextPanel* panel = open(selector, kind);
        ASSERT_NE(panel, nullptr) << selector;
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->isModal());
        panel->hide();
        EXPECT_EQ(open(selector, kind), panel) << selector;
        EXPECT_TRUE(panel->isVisible());
    }
}

TEST_F(TextPanelsTest, TheTablePanelInsertsATable) {
    select(5, 5);
    TextPanel* panel = open("orderFrontTablePanel:", TextPanelKind::Table);
    panel->rows->setValue(2);
    panel->columns->setValue(4);
    panel->apply();
    QTextTable* table = editor()->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 4);
    undo();
    QTextCursor all(editor()->document());
    all.movePosition(QTextCursor::End);
    EXPECT_EQ(all.currentTable(), nullptr);
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("first line\nsecond line"));
}

// The writer inserts a table from the panel and types on: the keys go into the first cell, not
// into the panel's row field that had the focus.
TEST_F(TextPanelsTest, TypingAfterInsertingATableFillsItsFirstCell) {
    select(5, 5);
    TextPanel* panel = open("orderFrontTablePanel:", TextPanelKind::Table);
    QApplication::setActiveWindow(panel);
    panel->rows->setFocus(Qt::TabFocusReason);
    runEventLoop(0);
    const auto key = [](int code, const QString& text) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier, text);
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        }
    };
    key(Qt::Key_Return, QStringLiteral("\r"));
    runEventLoop(50);
    for (QChar c : QStringLiteral("名前"))
        key(Qt::Key_A, QString(c));
    QTextTable* table = editor()->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    QTextCursor first = table->cellAt(0, 0).firstCursorPosition();
    first.setPosition(table->cellAt(0, 0).lastPosition(), QTextCursor::KeepAnchor);
    EXPECT_EQ(first.selectedText().toStdString(), "名前");
    EXPECT_EQ(panel->rows->value(), 3);
}

TEST_F(TextPanelsTest, TheLinkPanelSetsAndRemovesTheLinkOfTheSelection) {
    select(0, 5);
    TextPanel* panel = open("orderFrontLinkPanel:", TextPanelKind::Link);
    EXPECT_TRUE(panel->url->text().isEmpty());
    panel->url->setText("example.com/page");
    panel->apply();
    EXPECT_TRUE(formatAt(0).isAnchor());
    EXPECT_EQ(formatAt(4).anchorHref(), QStringLiteral("http://example.com/page"));
    EXPECT_FALSE(formatAt(6).isAnchor());
    // Shown again over the link, the panel shows its address.
    select(1, 3);
    panel->reflectSelection();
    EXPECT_EQ(panel->url->text(), QStringLiteral("http://example.com/page"));
    select(0, 5);
    panel->remove();
    EXPECT_FALSE(formatAt(2).isAnchor());
    EXPECT_FALSE(formatAt(2).fontUnderline());
    undo();
    EXPECT_TRUE(formatAt(2).isAnchor());
    undo();
    EXPECT_FALSE(formatAt(2).isAnchor());
}

TEST_F(TextPanelsTest, TheListAndSpacingPanelsFormatTheParagraphs) {
    select(2, 15);
    TextPanel* list = open("orderFrontListPanel:", TextPanelKind::List);
    list->listStyle->setCurrentIndex(
        list->listStyle->findData(int(QTextListFormat::ListUpperRoman)));
    list->apply();
    const QTextBlock first = editor()->document()->firstBlock();
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListUpperRoman);
    EXPECT_EQ(first.textList(), first.next().textList());
    list->remove();
    EXPECT_EQ(editor()->document()->firstBlock().textList(), nullptr);
    undo();
    EXPECT_NE(editor()->document()->firstBlock().textList(), nullptr);

    select(2, 2);
    TextPanel* spacing = open("orderFrontSpacingPanel:", TextPanelKind::Spacing);
    EXPECT_DOUBLE_EQ(spacing->lineSpacing->value(), 1.0);
    spacing->lineSpacing->setValue(2.0);
    spacing->spaceBefore->setValue(6);
    spacing->leftIndent->setValue(20);
    spacing->firstLineIndent->setValue(-10);
    spacing->apply();
    // The panel's points are the document's lengths at their true size.
    const QTextBlockFormat f = editor()->document()->firstBlock().blockFormat();
    const richtext::LengthScale scale = richtext::LengthScale::current();
    EXPECT_EQ(f.lineHeight(), 200);
    EXPECT_DOUBLE_EQ(f.topMargin(), scale.fromPoints(6));
    EXPECT_DOUBLE_EQ(f.leftMargin(), scale.fromPoints(20));
    EXPECT_DOUBLE_EQ(f.textIndent(), scale.fromPoints(-10));
    EXPECT_EQ(editor()->document()->lastBlock().blockFormat().leftMargin(), 0);
    undo();
    EXPECT_EQ(editor()->document()->firstBlock().blockFormat().leftMargin(), 0);
}

// Return typed in a panel's field, as the platform delivers it to the focused field, does the
// panel's own work: the link is set, the table inserted, the list made, the spacing applied.
TEST_F(TextPanelsTest, ReturnInAFieldDoesThePanelsWork) {
    const std::pair<const char*, TextPanelKind> panels[] = {
        {"orderFrontLinkPanel:", TextPanelKind::Link},
        {"orderFrontTablePanel:", TextPanelKind::Table},
        {"orderFrontListPanel:", TextPanelKind::List},
        {"orderFrontSpacingPanel:", TextPanelKind::Spacing},
    };
    for (auto [selector, kind] : panels) {
        area->setText("first line\nsecond line");
        select(0, 5);
        TextPanel* panel = open(selector, kind);
        ASSERT_NE(panel, nullptr) << selector;
        QApplication::setActiveWindow(panel);
        runEventLoop(0);
        QWidget* field = nullptr;
        switch (kind) {
        case TextPanelKind::Link:
            panel->url->setText(QStringLiteral("https://example.com/"));
            field = panel->url;
            break;
        case TextPanelKind::Table: field = panel->rows; break;
        case TextPanelKind::List: field = panel->listStyle; break;
        case TextPanelKind::Spacing:
            panel->spaceBefore->setValue(12);
            field = panel->spaceBefore;
            break;
        }
        field->setFocus(Qt::TabFocusReason);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(QApplication::focusWidget(), &up);
        QTextDocument* doc = editor()->document();
        switch (kind) {
        case TextPanelKind::Link:
            EXPECT_EQ(formatAt(0).anchorHref().toStdString(), "https://example.com/");
            break;
        case TextPanelKind::Table:
            EXPECT_FALSE(doc->rootFrame()->childFrames().isEmpty())
                << "no table inserted";
            break;
        case TextPanelKind::List:
            EXPECT_NE(doc->firstBlock().textList(), nullptr) << "no list made";
            break;
        case TextPanelKind::Spacing:
            EXPECT_DOUBLE_EQ(doc->firstBlock().blockFormat().topMargin(),
                             richtext::LengthScale::current().fromPoints(12));
            break;
        }
        panel->hide();
    }
}
