/*
 * Builds the table, link, list and spacing panels and carries what they set into the text of one
 * editor. showTextPanel finds the editor's panel or makes it, fills it from the selection and
 * brings it to the front; from then on cursor moves refill it while it is visible. The constructor
 * creates just the controls of its own kind and leaves the other control pointers null, so the
 * later methods choose by kind_ before they touch a control. Edits go through a copy of the
 * editor's cursor inside an edit block, and a read-only editor is left unchanged.
 */
#include "platform/appkit/panels/TextPanels.h"

#include "platform/appkit/textview/ListEditing.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/richtext/TextLengths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace appkit {

namespace {

// The name serves both as the panel's object name and as the search key in textPanelOf, so both
// sides must take it from here.
const char* panelName(TextPanelKind kind) {
    switch (kind) {
    case TextPanelKind::Table:
        return "velmarin-table-panel";
    case TextPanelKind::Link:
        return "velmarin-link-panel";
    case TextPanelKind::List:
        return "velmarin-list-panel";
    case TextPanelKind::Spacing:
        return "velmarin-spacing-panel";
    }
    return "";
}

// One decimal is kept, so a length filled in from the document is rounded to a tenth of a point:
// 12.34 shows as 12.3, and applying writes 12.3 back.
QDoubleSpinBox* pointsBox(QWidget* parent, double min, double max) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" pt"));
    return box;
}

// The style is stored as the combo box item's data and the label is display only, so entries can
// be reordered or relabelled without touching the code that reads the choice.
const std::pair<QTextListFormat::Style, const char16_t*> kListStyles[] = {
    {QTextListFormat::ListDisc, u"• 黒丸"},
    {QTextListFormat::ListCircle, u"◦ 白丸"},
    {QTextListFormat::ListSquare, u"▪ 四角"},
    {QTextListFormat::ListDecimal, u"1. 数字"},
    {QTextListFormat::ListLowerAlpha, u"a. 小文字"},
    {QTextListFormat::ListUpperAlpha, u"A. 大文字"},
    {QTextListFormat::ListLowerRoman, u"i. ローマ数字(小)"},
    {QTextListFormat::ListUpperRoman, u"I. ローマ数字(大)"},
};

} // namespace

// The view must not be null: its window becomes the parent, which owns the panel and is where
// textPanelOf searches.
TextPanel::TextPanel(TextViewWidget* view, TextPanelKind kind)
    : QDialog(view->window()), view_(view), kind_(kind) {
    setObjectName(QString::fromLatin1(panelName(kind)));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // Each case has to set main, which is used without a check below; second stays null for kinds
    // that have nothing to remove.
    QPushButton* main = nullptr;
    QPushButton* second = nullptr;
    switch (kind) {
    case TextPanelKind::Table:
        setWindowTitle(QStringLiteral("表"));
        rows = new QSpinBox(this);
        rows->setRange(1, 500);
        rows->setValue(3);
        columns = new QSpinBox(this);
        columns->setRange(1, 64);
        columns->setValue(3);
        form->addRow(QStringLiteral("行:"), rows);
        form->addRow(QStringLiteral("列:"), columns);
        main = buttons->addButton(QStringLiteral("表を挿入"), QDialogButtonBox::ApplyRole);
        break;
    case TextPanelKind::Link:
        setWindowTitle(QStringLiteral("リンク"));
        url = new QLineEdit(this);
        url->setPlaceholderText(QStringLiteral("https://"));
        url->setMinimumWidth(280);
        form->addRow(QStringLiteral("URL:"), url);
        main = buttons->addButton(QStringLiteral("リンクを設定"), QDialogButtonBox::ApplyRole);
        second = buttons->addButton(QStringLiteral("リンクを解除"), QDialogButtonBox::ResetRole);
        break;
    case TextPanelKind::List:
        setWindowTitle(QStringLiteral("リスト"));
        listStyle = new QComboBox(this);
        for (const auto& [style, label] : kListStyles)
            listStyle->addItem(QString::fromUtf16(label), static_cast<int>(style));
        form->addRow(QStringLiteral("スタイル:"), listStyle);
        main = buttons->addButton(QStringLiteral("リストにする"), QDialogButtonBox::ApplyRole);
        second = buttons->addButton(QStringLiteral("リストを解除"), QDialogButtonBox::ResetRole);
        break;
    case TextPanelKind::Spacing:
        setWindowTitle(QStringLiteral("スペース"));
        lineSpacing = new QDoubleSpinBox(this);
        lineSpacing->setRange(0.5, 5.0);
        lineSpacing->setSingleStep(0.1);
        lineSpacing->setDecimals(2);
        lineSpacing->setSuffix(QStringLiteral(" 倍"));
        spaceBefore = pointsBox(this, 0, 500);
        spaceAfter = pointsBox(this, 0, 500);
        leftIndent = pointsBox(this, 0, 2000);
        // The one box that accepts negative values: the first line is measured from the left
        // indent, so -20 makes a hanging indent.
        firstLineIndent = pointsBox(this, -2000, 2000);
        rightIndent = pointsBox(this, 0, 2000);
        form->addRow(QStringLiteral("行間:"), lineSpacing);
        form->addRow(QStringLiteral("段落前:"), spaceBefore);
        form->addRow(QStringLiteral("段落後:"), spaceAfter);
        form->addRow(QStringLiteral("左インデント:"), leftIndent);
        form->addRow(QStringLiteral("1行目:"), firstLineIndent);
        form->addRow(QStringLiteral("右インデント:"), rightIndent);
        main = buttons->addButton(QStringLiteral("適用"), QDialogButtonBox::ApplyRole);
        break;
    }
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Return in a field does what the panel is for (set the link, insert the table, ...), never
    // the undoing button or the close button that comes first in the row.
    for (QPushButton* b : {main, second, close}) {
        if (b) b->setAutoDefault(false);
    }
    main->setDefault(true);
    connect(main, &QPushButton::clicked, this, &TextPanel::apply);
    if (second) connect(second, &QPushButton::clicked, this, &TextPanel::remove);
    // Closing only hides the panel, so the same object, with its control values, is there for the
    // next showTextPanel.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // An editor can be destroyed while its window lives on. The panel holds a plain pointer to it,
    // so it is deleted too, once control returns to the event loop.
    connect(view, &QObject::destroyed, this, &QObject::deleteLater);
    // A hidden panel skips the work because showTextPanel refills it before showing. While it is
    // visible, a cursor move replaces link or spacing values that were typed but not applied.
    auto follow = [this] {
        if (isVisible() && kind_ != TextPanelKind::Table) reflectSelection();
    };
    connect(view, &QTextEdit::cursorPositionChanged, this, follow);
    connect(view, &TextViewWidget::documentReplaced, this, follow);
}

void TextPanel::reflectSelection() {
    const QTextCursor c = view_->textCursor();
    switch (kind_) {
    case TextPanelKind::Table:
        break;
    case TextPanelKind::Link: {
        QTextCursor probe = c;
        // A cursor reports the format of the character before it. For a selection from 5 to 9,
        // position 5 would describe character 4, outside the selection; position 6 describes
        // character 5, the first one selected.
        if (c.hasSelection()) probe.setPosition(c.selectionStart() + 1);
        const QTextCharFormat f = probe.charFormat();
        url->setText(f.isAnchor() ? f.anchorHref() : QString());
        break;
    }
    case TextPanelKind::List:
        // Outside a list the combo box keeps its last choice, ready to be applied to new
        // paragraphs.
        if (const QTextList* list = c.currentList()) {
            const int index = listStyle->findData(static_cast<int>(list->format().style()));
            // findData gives -1 for a style that is not in kListStyles; the shown choice then
            // stays as it was.
            if (index >= 0) listStyle->setCurrentIndex(index);
        }
        break;
    case TextPanelKind::Spacing: {
        // With several paragraphs selected, this is the format of the one holding the cursor
        // position; the others may differ.
        const QTextBlockFormat b = c.blockFormat();
        // Proportional heights are percentages, so 150 shows as 1.5. Other line height types have
        // no factor to show and appear as 1.0.
        lineSpacing->setValue(b.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
                                      b.lineHeight() > 0
                                  ? b.lineHeight() / 100.0
                                  : 1.0);
        // The boxes count in points, the document in its layout units.
        const richtext::LengthScale scale = richtext::LengthScale::current();
        spaceBefore->setValue(scale.toPoints(b.topMargin()));
        spaceAfter->setValue(scale.toPoints(b.bottomMargin()));
        leftIndent->setValue(scale.toPoints(b.leftMargin()));
        firstLineIndent->setValue(scale.toPoints(b.textIndent()));
        rightIndent->setValue(scale.toPoints(b.rightMargin()));
        break;
    }
    }
}

// Cases leave the switch with break, never return, so that endEditBlock below is reached even when
// there is nothing to change.
void TextPanel::apply() {
    if (!view_ || view_->isReadOnly()) return;
    QTextCursor c = view_->textCursor();
    c.beginEditBlock();
    switch (kind_) {
    case TextPanelKind::Table: {
        QTextTableFormat f;
        f.setBorder(1);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setCellPadding(4);
        f.setCellSpacing(0);
        f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Equal shares of the width: columns sized by their contents would widen and narrow
        // under the writer's typing.
        const int count = std::max(1, columns->value());
        // Three columns get 33.33 percent each. The lower bound of 1 on count keeps the division
        // defined.
        f.setColumnWidthConstraints(QList<QTextLength>(
            count, QTextLength(QTextLength::PercentageLength, 100.0 / count)));
        c.insertTable(rows->value(), count, f);
        view_->setTextCursor(c); // in the first cell
        // The writer types the table's contents next: the keys go to the text, the panel stays
        // open for the next table.
        view_->activateWindow();
        view_->setFocus(Qt::OtherFocusReason);
        break;
    }
    case TextPanelKind::Link: {
        const QString address = url->text().trimmed();
        // An empty field leaves the text alone; taking a link away is the job of remove.
        if (address.isEmpty()) break;
        const QUrl parsed = QUrl::fromUserInput(address);
        if (!parsed.isValid()) break;
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(parsed.toString());
        link.setFontUnderline(true);
        link.setForeground(QColor(0x00, 0x5a, 0xd6));
        if (c.hasSelection()) {
            // Merging changes just the properties set above, so the selected text keeps its fonts
            // and sizes.
            c.mergeCharFormat(link);
        } else {
            // Nothing selected: the address itself goes in as the link's text.
            QTextCharFormat f = c.charFormat();
            // Starting from the caret's format gives the new text the surrounding font, with the
            // link's properties laid over it.
            f.merge(link);
            c.insertText(address, f);
        }
        break;
    }
    case TextPanelKind::List: {
        const auto style = static_cast<QTextListFormat::Style>(listStyle->currentData().toInt());
        applyListStyle(c, style);
        break;
    }
    case TextPanelKind::Spacing: {
        QTextBlockFormat f;
        // The inverse of reflectSelection: a factor of 1.5 is stored as 150 percent.
        f.setLineHeight(lineSpacing->value() * 100.0, QTextBlockFormat::ProportionalHeight);
        const richtext::LengthScale scale = richtext::LengthScale::current();
        f.setTopMargin(scale.fromPoints(spaceBefore->value()));
        f.setBottomMargin(scale.fromPoints(spaceAfter->value()));
        f.setLeftMargin(scale.fromPoints(leftIndent->value()));
        f.setTextIndent(scale.fromPoints(firstLineIndent->value()));
        f.setRightMargin(scale.fromPoints(rightIndent->value()));
        // Reaches every selected paragraph, or the current one without a selection. All six values
        // are set, so differing paragraphs become alike in them, while properties not set here,
        // such as alignment and tab stops, survive.
        c.mergeBlockFormat(f);
        break;
    }
    }
    c.endEditBlock();
}

void TextPanel::remove() {
    if (!view_ || view_->isReadOnly()) return;
    QTextCursor c = view_->textCursor();
    if (kind_ == TextPanelKind::Link) {
        // Without a selection nothing is removed, even when the caret stands inside a link.
        if (!c.hasSelection()) return;
        // Each run keeps its own look but loses the link and the look the link gave it.
        c.beginEditBlock();
        const int from = c.selectionStart();
        const int to = c.selectionEnd();
        // A second cursor walks the text so that c keeps the selection. Its changes still fall
        // into the block opened through c, since edit blocks belong to the document.
        QTextCursor run(view_->document());
        // Goes one character at a time because formats can change anywhere in the selection. Only
        // formats are altered, so the positions up to to stay valid.
        for (int pos = from; pos < to; ++pos) {
            run.setPosition(pos);
            run.setPosition(pos + 1, QTextCursor::KeepAnchor);
            QTextCharFormat f = run.charFormat();
            // Characters outside a link are skipped, which preserves underlines and colours of
            // their own.
            if (!f.isAnchor()) continue;
            f.setAnchor(false);
            f.clearProperty(QTextFormat::AnchorHref);
            f.clearProperty(QTextFormat::TextUnderlineStyle);
            f.clearProperty(QTextFormat::FontUnderline);
            f.clearProperty(QTextFormat::ForegroundBrush);
            // Replaces the whole format: a merge can add or change properties but cannot take the
            // cleared ones away.
            run.setCharFormat(f);
        }
        c.endEditBlock();
        // The cursor has not moved, so follow does not run and the old address has to be cleared
        // here.
        url->clear();
    } else if (kind_ == TextPanelKind::List) {
        c.beginEditBlock();
        removeFromLists(c);
        c.endEditBlock();
    }
}

// Editors sharing a window have panels with the same object name, so the velmarinEditor property
// decides whose panel it is.
TextPanel* textPanelOf(const TextViewWidget* view, TextPanelKind kind) {
    if (!view) return nullptr;
    // The panels are children of the editor's window; find the one of this editor.
    for (TextPanel* panel : view->window()->findChildren<TextPanel*>(
             QString::fromLatin1(panelName(kind)), Qt::FindDirectChildrenOnly))
        if (panel->property("velmarinEditor").value<QObject*>() == view) return panel;
    return nullptr;
}

TextPanel* showTextPanel(TextViewWidget* view, TextPanelKind kind) {
    if (!view) return nullptr;
    TextPanel* panel = textPanelOf(view, kind);
    if (!panel) {
        panel = new TextPanel(view, kind);
        // Without this tag textPanelOf would not recognise the panel, and each request would make
        // another one.
        panel->setProperty("velmarinEditor", QVariant::fromValue<QObject*>(view));
    }
    // Has to be called directly, as the panel may still be hidden and follow ignores hidden
    // panels. A table panel keeps its previous row and column counts.
    panel->reflectSelection();
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}

} // namespace appkit
