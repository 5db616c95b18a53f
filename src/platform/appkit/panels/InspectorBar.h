#pragma once
// The inspector bar: the strip above the text with the character and paragraph format of the
// selection — font family and size, text and background colour, bold, italic, underline and
// strike-through, alignment, line spacing and list style. It shows the format at the caret as the
// selection moves and applies a change to the selection (to the typing format while nothing is
// selected), each change one undo step.

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QToolButton;
class QTextCharFormat;

namespace appkit {

class TextViewWidget;

class InspectorBar : public QWidget {
    Q_OBJECT
public:
    // The bar of the editor's scroll view frame, made (hidden) on first use; nullptr for an
    // editor outside a frame.
    static InspectorBar* of(TextViewWidget* view);
    static InspectorBar* find(const TextViewWidget* view);

    enum ListStyle { NoList = 0, BulletList = 1, NumberedList = 2 };

    // Applying, as the controls do.
    void applyFontFamily(const QString& family);
    void applyFontSize(double points);
    void applyTextColor(const QColor& color);
    void applyBackgroundColor(const QColor& color);
    void applyBold(bool on);
    void applyItalic(bool on);
    void applyUnderline(bool on);
    void applyStrikeOut(bool on);
    void applyAlignment(Qt::Alignment alignment);
    void applyLineSpacing(double multiple); // 1.0 single
    void applyListStyle(ListStyle style);

    // What the controls show now.
    QString shownFamily() const;
    double shownSize() const;
    bool shownBold() const;
    bool shownItalic() const;
    bool shownUnderline() const;
    bool shownStrikeOut() const;
    Qt::Alignment shownAlignment() const;
    double shownLineSpacing() const;
    ListStyle shownListStyle() const;

    // Shows the format at the caret.
    void reflectSelection();

private:
    // The font name of the format as the document holds it, or the text's base font.
    QString documentFontName(const QTextCharFormat& format) const;
    explicit InspectorBar(TextViewWidget* view);
    void mergeCharFormat(const QTextCharFormat& format);
    QToolButton* toggle(const QString& text, const QString& tip);
    void pickColor(bool background);
    // A choice made in one of the bar's boxes hands the keyboard back to the text, so that
    // typing goes on where it was instead of into the box.
    void returnFocusToText();

    TextViewWidget* view_;
    QFontComboBox* family_;
    QComboBox* size_;
    QToolButton* color_;
    QToolButton* background_;
    QToolButton* bold_;
    QToolButton* italic_;
    QToolButton* underline_;
    QToolButton* strike_;
    QButtonGroup* alignment_;
    QComboBox* spacing_;
    QComboBox* list_;
    // The colours the swatches show: a new icon lays the bar out again and repaints it, so it is
    // made only when its colour changes.
    QColor shownColor_ = Qt::black;
    QColor shownBackground_ = Qt::white;
    bool reflecting_ = false;
};

} // namespace appkit
