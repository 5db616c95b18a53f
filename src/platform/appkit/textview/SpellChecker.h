#pragma once
// Continuous spell checking of the text view with hunspell: misspelt words of Latin script in the
// visible part of the text get a red wavy underline. Runs of other scripts (Japanese and the
// like), numbers, words joined to digits, web and mail addresses are left alone. Only the visible
// paragraphs are checked, and each paragraph keeps its findings until its text changes, so the
// cost does not grow with the length of the document.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

class QMenu;
class QTextCursor;
class QTimer;

namespace appkit {

class TextViewWidget;

// The dictionary (hunspell, American English), loaded on first use and shared by all views.
class SpellDictionary {
public:
    static SpellDictionary& shared();
    ~SpellDictionary();

    bool available() const { return handle_ != nullptr; }
    // Words that cannot be looked up (no dictionary) count as correct.
    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word, int max = 8);
    // The correction to make without asking: the dictionary's only suggestion, or its first one
    // when it differs from the word by two neighbouring letters swapped or one letter doubled or
    // undoubled. nullopt for a correct word or no such suggestion.
    std::optional<QString> strongCorrection(const QString& word);
    // Counts the word as correct from now on (this session).
    void ignore(const QString& word);

private:
    SpellDictionary();
    void* handle_ = nullptr;
    QHash<QString, bool> known_;
    QSet<QString> ignored_;
};

struct WordSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};
// The words of a text that spell checking looks at, by position in the text.
std::vector<WordSpan> checkableWords(const QString& text);

class SpellChecker : public QObject {
    Q_OBJECT
public:
    static SpellChecker* of(TextViewWidget* view); // made on first use, off at first
    static SpellChecker* find(const TextViewWidget* view);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

    // Checks the visible paragraphs now (normally a moment after each change or scroll).
    void checkNow();
    // The misspelt word at the position, found among the checked paragraphs' findings.
    bool misspeltWordAt(int position, QTextCursor* word) const;
    // Puts the suggestions for the misspelt word at the position at the top of the menu.
    void addSuggestions(QMenu* menu, int position);

private:
    explicit SpellChecker(TextViewWidget* view);
    void schedule();

    TextViewWidget* view_;
    QTimer* timer_;
    bool enabled_ = false;
};

} // namespace appkit
