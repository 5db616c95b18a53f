#pragma once
// The font panel: one non-modal panel for the whole application, with the font families (and a
// search field over them), the typefaces of the chosen family, the size (a field and a list of
// common sizes) and a preview. It works on the front text view: the one that had the keyboard
// focus last in the front window, among the text views that use the font panel. It shows the
// format of that view's selection as the selection moves, and a choice applies at once to the
// selection (to what is typed next while nothing is selected), each choice one undo step.

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextCharFormat;

namespace appkit {

class TextViewWidget;

class FontPanel : public QWidget {
    Q_OBJECT
public:
    // The panel, made (hidden) on first use; it lives as long as the application.
    static FontPanel* shared();
    // The panel once made, else nullptr.
    static FontPanel* existing();

    // Shows the panel above the front window without taking the keyboard focus from the text.
    void orderFront();

    // The text view the panel works on (nullptr: none, or it is gone).
    TextViewWidget* target() const;
    void setTarget(TextViewWidget* view);

    // The choices, as the controls make them.
    void chooseFamily(const QString& family);
    void chooseTypeface(const QString& typeface);
    void chooseSize(double points);

    // What the controls show now.
    QString shownFamily() const;
    QString shownTypeface() const;
    double shownSize() const;
    QFont previewFont() const;

    // Shows the format of the target's selection (its first character) while the panel is shown.
    void reflectSelection();

    // The controls, for the panel's own use and for tests.
    QLineEdit* search = nullptr;
    QListWidget* families = nullptr;
    QListWidget* typefaces = nullptr;
    QLineEdit* size = nullptr;
    QListWidget* sizes = nullptr;
    QLabel* preview = nullptr;

private:
    FontPanel();
    void fillFamilies();
    void fillTypefaces(const QString& family, int weight, bool italic);
    void showSize(double points);
    void updatePreview();
    void merge(const QTextCharFormat& format);
    void followFocus(QWidget* now);

    QPointer<TextViewWidget> target_;
    QList<QMetaObject::Connection> watching_;
    QString typefacesFamily_; // the family whose typefaces the list holds
    bool reflecting_ = false;
};

} // namespace appkit
