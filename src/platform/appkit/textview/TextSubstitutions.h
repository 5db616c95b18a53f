#pragma once
// The substitutions of the text view while the user types: text replacement ("(c)" -> "©",
// "..." -> "…"), smart quotes and dashes, automatic spelling correction, link detection (web
// addresses) and data detection (e-mail addresses and telephone numbers), plus the blanks of smart
// insert and delete. Each change is one undo step of its own, so an undo right after it brings
// back what was typed.

#include <QObject>

class QString;
class QTextCursor;

namespace appkit {

class TextViewWidget;

class TextSubstitutions : public QObject {
    Q_OBJECT
public:
    enum Feature {
        SpellingCorrection,
        TextReplacement,
        QuoteSubstitution,
        DashSubstitution,
        SmartInsertDelete,
        LinkDetection,
        GrammarChecking, // kept, no checker behind it
        DataDetection,
        FeatureCount
    };

    // The substitutions of the editor, made on first use; all off at first.
    static TextSubstitutions* of(TextViewWidget* view);
    // nullptr while none were made.
    static TextSubstitutions* find(const TextViewWidget* view);
    static bool isOn(const TextViewWidget* view, Feature feature);

    bool isEnabled(Feature feature) const { return on_[feature]; }
    void setEnabled(Feature feature, bool on) { on_[feature] = on; }

    // After the editor inserted typed text at its caret.
    void handleTyped(const QString& text);

private:
    explicit TextSubstitutions(TextViewWidget* view);
    // Replaces [from, to) with the text in an undo step of its own, in the format of the range's
    // first character.
    void replaceRange(int from, int to, const QString& text);
    bool replaceFromTable(int caret);
    bool substituteQuote(int caret, QChar typed);
    bool substituteDash(int caret);
    void wordEnded(int terminator);
    void detectLink(int terminator);
    void correctSpelling(int terminator);

    TextViewWidget* view_;
    bool on_[FeatureCount] = {};
};

// Smart delete: where removing the selection (whole words) would leave two blanks side by side,
// or a blank before punctuation or at a paragraph's start or end, the selection takes one blank
// more. Answers whether it grew.
bool expandForSmartDelete(QTextCursor& selection);
// Smart insert: after text was inserted at [from, to), a blank goes in between the inserted text
// and a word that touches it on either side. Answers the number of blanks added.
int fixBlanksAroundInsertion(QTextCursor& cursor, int from, int to);

} // namespace appkit
