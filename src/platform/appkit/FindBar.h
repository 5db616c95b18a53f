#pragma once
// Finding and replacing in the text view: the finder (the search itself), the find bar that
// slides in above the text, and the find panel, a small dialog of its own with the same controls.
// Next and previous search from the selection through the text and wrap around; the matches are
// counted over the whole text a moment after the search text changes (up to a cap), and only the
// visible ones are highlighted, so a very long text does not hold up typing.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTextCursor;
class QTextDocument;

namespace appkit {

class TextViewWidget;
class ScrollViewWidget;
class FindBar;

// The tags of performFindPanelAction:'s sender.
enum FindAction {
    FindShowInterface = 1,
    FindNext = 2,
    FindPrevious = 3,
    FindReplaceAll = 4,
    FindReplace = 5,
    FindReplaceAndFind = 6,
    FindSetFindString = 7,
    FindSelectAll = 11,
    FindHideInterface = 12,
};

class TextFinder : public QObject {
    Q_OBJECT
public:
    static constexpr int kCountCap = 10000;

    static TextFinder* of(TextViewWidget* view); // made on first use
    static TextFinder* find(const TextViewWidget* view);

    TextViewWidget* view() const { return view_; }

    // Which find interface performFindPanelAction: shows: the one switched on last.
    bool usesFindBar() const { return usesBar_; }
    void setUsesFindBar(bool on);
    bool usesFindPanel() const { return usesPanel_; }
    void setUsesFindPanel(bool on);
    bool isIncrementalSearchingEnabled() const { return incremental_; }
    void setIncrementalSearchingEnabled(bool on) { incremental_ = on; }

    QString findString() const { return findString_; }
    void setFindString(const QString& text);
    QString replaceString() const { return replaceString_; }
    void setReplaceString(const QString& text) { replaceString_ = text; }
    bool ignoresCase() const { return ignoreCase_; }
    void setIgnoresCase(bool on);

    // Selects the next (previous) match after (before) the selection, wrapping around; answers
    // whether there was one.
    bool findNext(bool backwards = false);
    // While the search text is being typed: the first match from where the search started.
    bool findIncrementally();
    // Replaces the selection when it is a match; answers whether it did.
    bool replace();
    bool replaceAndFind();
    // Every match, as one undo step; answers their number.
    int replaceAll();
    // Selects the first match and highlights all the visible ones; answers the number of matches.
    int selectAll();
    void setFindStringFromSelection();

    // The number of matches in the whole text, at most kCountCap (then "kCountCap or more").
    int matchCount();
    // Highlights the visible matches (or clears them while the search text is empty or no
    // interface is shown).
    void updateHighlights();
    void clearHighlights();

    // The interfaces.
    void performAction(int tag);
    void showInterface();
    void hideInterface();
    FindBar* bar() const { return bar_; }
    QDialog* panel() const;
    bool isInterfaceShown() const;

signals:
    void countChanged(int count); // -1: nothing to count
    void findStringChanged(const QString& text);

private:
    explicit TextFinder(TextViewWidget* view);
    bool isMatch(const QTextCursor& selection) const;
    const QString& plainText();
    FindBar* ensureBar();
    QDialog* ensurePanel();

    TextViewWidget* view_;
    QString findString_, replaceString_;
    bool ignoreCase_ = true;
    bool usesBar_ = false, usesPanel_ = false, panelPreferred_ = false;
    bool incremental_ = false;
    int searchAnchor_ = -1; // where an incremental search started
    QString text_;          // the plain text of textDocument_, unless stale
    bool textStale_ = true;
    QPointer<QTextDocument> textDocument_;
    QTimer* countTimer_;
    QTimer* highlightTimer_;
    QPointer<FindBar> bar_;
    QPointer<QDialog> panel_;
    QPointer<FindBar> panelBar_;
};

// The controls of a find interface: search field, previous/next, the count, the case option,
// and the replace row.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(TextFinder* finder, bool panel, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QLineEdit* replaceField() const { return replace_; }
    QLabel* countLabel() const { return count_; }
    void setReplaceShown(bool on);
    bool isReplaceShown() const;
    void focusSearch();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount(int count);

    TextFinder* finder_;
    bool panel_;
    QLineEdit* search_;
    QLineEdit* replace_;
    QLabel* count_;
    QCheckBox* caseBox_;
    QCheckBox* replaceBox_ = nullptr;
    QWidget* replaceRow_;
};

} // namespace appkit
