#pragma once
// Finding and replacing in the text view: the finder (the search itself), the find bar that
// slides in above the text, and the find panel, a small dialog of its own with the same controls.
// Next and previous search from the selection through the text and wrap around; the matches are
// counted over the whole text a moment after the search text changes (up to a cap), and only the
// visible ones are highlighted, so a very long text does not hold up typing. Every one of these
// asks matches() of the finder, so what is found, replaced, counted and highlighted is the same.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <limits>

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

    // A match of the find string: the document positions from `start` up to `end`.
    struct Match {
        int start = 0, end = 0;
        friend bool operator==(const Match&, const Match&) = default;
    };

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
    // The selection's text as it is searched: paragraph breaks as "\n", table edges as line
    // breaks (no match crosses them, so such a string is not found again).
    void setFindStringFromSelection();

    // The matches of the find string in the text that start at a position from `from` up to
    // `to` (not included), honouring letter case as set; a match may run on past `to`. They come
    // in the order of the text, each searched for from the end of the one before; at most
    // `limit` of them, the last ones first when `backwards`. The text is the document's own, one
    // character for each position: a paragraph break is "\n" and a non-breaking space a space,
    // and no match crosses the edge of a table, of one of its cells, or the joint between two
    // parts of a long table.
    QList<Match> matches(int from, int to, int limit = std::numeric_limits<int>::max(),
                         bool backwards = false);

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
    void replacedAll(int count);  // Replace All put the replacement in for this many matches
    void findStringChanged(const QString& text);

private:
    explicit TextFinder(TextViewWidget* view);
    bool isMatch(const QTextCursor& selection);
    void select(const Match& match);
    // The document's text as matches() searches it, kept until the document changes.
    const QString& searchedText();
    // Brings the searched text up to date with a change of the document.
    void followChange(int position, int removed, int added);
    FindBar* ensureBar();
    QDialog* ensurePanel();

    TextViewWidget* view_;
    QString findString_, replaceString_;
    bool ignoreCase_ = true;
    bool usesBar_ = false, usesPanel_ = false, panelPreferred_ = false;
    bool incremental_ = false;
    int searchAnchor_ = -1; // where an incremental search started
    QString text_;          // the searched text of textDocument_, unless stale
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
