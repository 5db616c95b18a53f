#pragma once
// The horizontal ruler under the inspector bar: a centimetre scale that follows the magnification
// and the horizontal scrolling, with the markers of the current paragraph — left indent,
// first-line indent, right indent and tab stops. Dragging a marker changes the paragraph format of
// the selected paragraphs when the drag ends (one undo step); a click on the scale adds a tab
// stop; a tab stop dragged off the ruler is removed.
//
// Copying and pasting formats: the ruler (the paragraph format: alignment, indents, tab stops,
// spacing) and the font (the character format) of the current paragraph or caret, pasted onto the
// selection. The copies are shared by all text views.

#include <QTextFormat>
#include <QWidget>

namespace appkit {

class TextViewWidget;

class RulerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPointsPerCentimetre = 72.0 / 2.54;

    static RulerView* of(TextViewWidget* view); // made hidden on first use; nullptr without frame
    static RulerView* find(const TextViewWidget* view);

    enum Marker { NoMarker, LeftIndent, FirstLineIndent, RightIndent, TabStop };

    // Ruler x of a position of the text (0: the left edge of the text), and back.
    double xOfTextOffset(double offset) const;
    double textOffsetOfX(double x) const;
    // The markers' ruler x for the current paragraph.
    double leftIndentX() const;
    double firstLineIndentX() const;
    double rightIndentX() const;
    QList<double> tabStopXs() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit RulerView(TextViewWidget* view);
    double textLeftInView() const; // viewport x of the text's left edge at offset 0
    double textWidth() const;
    void applyDrag(double x, bool remove);
    // What the scale and the markers show; the ruler repaints when it changes.
    struct Shown {
        double left = 0, right = 0, magnification = 0, firstLine = 0, leftIndent = 0,
               rightIndent = 0;
        QList<double> tabs;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    void refresh();

    TextViewWidget* view_;
    Marker dragging_ = NoMarker;
    int dragTab_ = -1;
    double dragX_ = 0; // where the dragged marker is drawn
    double grab_ = 0;  // pointer x less marker x at the press
    bool dragOff_ = false;
    Shown painted_;
    bool hasPainted_ = false;
};

void copyRulerOf(TextViewWidget* view);
void pasteRulerInto(TextViewWidget* view);
void copyFontOf(TextViewWidget* view);
void pasteFontInto(TextViewWidget* view);
// Whether a ruler (a font) was copied.
bool hasCopiedRuler();
bool hasCopiedFont();

} // namespace appkit
