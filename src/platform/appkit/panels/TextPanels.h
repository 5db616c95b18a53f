#pragma once
// The small non-modal panels of the text view: table (rows and columns of a new table), link
// (the address of the selection), list (bullet or numbering style) and spacing (line and
// paragraph spacing, indents). Each acts on the editor that opened it; each change is one undo
// step. A panel is made once per editor and shown again on later requests.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace appkit {

class TextViewWidget;

enum class TextPanelKind { Table, Link, List, Spacing };

class TextPanel : public QDialog {
    Q_OBJECT
public:
    TextPanel(TextViewWidget* view, TextPanelKind kind);
    TextPanelKind kind() const { return kind_; }

    // Fills the controls from the selection.
    void reflectSelection();
    // What the panel's main button does.
    void apply();
    // The link and list panels' second button: remove the link (the list) from the selection.
    void remove();

    // The controls, for the panel's own use and for tests.
    QSpinBox* rows = nullptr;
    QSpinBox* columns = nullptr;
    QLineEdit* url = nullptr;
    QComboBox* listStyle = nullptr;
    QDoubleSpinBox* lineSpacing = nullptr;
    QDoubleSpinBox* spaceBefore = nullptr;
    QDoubleSpinBox* spaceAfter = nullptr;
    QDoubleSpinBox* leftIndent = nullptr;
    QDoubleSpinBox* firstLineIndent = nullptr;
    QDoubleSpinBox* rightIndent = nullptr;

private:
    TextViewWidget* view_;
    TextPanelKind kind_;
};

// Shows (makes on first use) the editor's panel of that kind.
TextPanel* showTextPanel(TextViewWidget* view, TextPanelKind kind);
// The editor's panel of that kind, or nullptr while it was never shown.
TextPanel* textPanelOf(const TextViewWidget* view, TextPanelKind kind);

} // namespace appkit
