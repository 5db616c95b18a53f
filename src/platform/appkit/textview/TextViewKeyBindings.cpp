/*
 * Turns a key press into an editing action and an action into the selector it is sent as. Key and
 * modifiers are packed into one integer, which is looked up by binary search in a table that joins
 * the fixed rows with the desktop's own keys for undo, redo and cut. That table and the selector
 * table are each built once, on first use, and are only read afterwards. A key without a row gives
 * the default binding, whose action is None.
 */
#include "platform/appkit/textview/TextViewKeyBindings.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace appkit {

namespace {

// Table rows and key events are both masked with this, so other modifier bits cannot make equal
// keys compare unequal.
constexpr Qt::KeyboardModifiers kTold =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

struct Row {
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyBinding binding;
};

// Control+K and Control+Y as the menus write them come as Control or as Meta, whichever the
// keyboard has.
constexpr KeyBinding kKill{KeyAction::KillToEndOfParagraph};
constexpr KeyBinding kYank{KeyAction::Yank};

// Modifiers must match exactly: Control+Left has no row and stays unbound, although Left and
// Shift+Left have one. The true in a row sets extendsSelection. No two rows may share key and
// modifiers, as nothing checks for duplicates among them.
const Row kRows[] = {
    {Qt::Key_K, Qt::ControlModifier, kKill},
    {Qt::Key_K, Qt::MetaModifier, kKill},
    {Qt::Key_Y, Qt::ControlModifier, kYank},
    {Qt::Key_Y, Qt::MetaModifier, kYank},
    {Qt::Key_Backspace, Qt::NoModifier, {KeyAction::DeleteBackward}},
    {Qt::Key_Delete, Qt::NoModifier, {KeyAction::DeleteForward}},
    {Qt::Key_Up, Qt::NoModifier, {KeyAction::MoveUp}},
    {Qt::Key_Up, Qt::ShiftModifier, {KeyAction::MoveUp, true}},
    {Qt::Key_Down, Qt::NoModifier, {KeyAction::MoveDown}},
    {Qt::Key_Down, Qt::ShiftModifier, {KeyAction::MoveDown, true}},
    {Qt::Key_Left, Qt::NoModifier, {KeyAction::MoveLeft}},
    {Qt::Key_Left, Qt::ShiftModifier, {KeyAction::MoveLeft, true}},
    {Qt::Key_Right, Qt::NoModifier, {KeyAction::MoveRight}},
    {Qt::Key_Right, Qt::ShiftModifier, {KeyAction::MoveRight, true}},
    {Qt::Key_Home, Qt::NoModifier, {KeyAction::MoveToLineStart}},
    {Qt::Key_Home, Qt::ShiftModifier, {KeyAction::MoveToLineStart, true}},
    {Qt::Key_End, Qt::NoModifier, {KeyAction::MoveToLineEnd}},
    {Qt::Key_End, Qt::ShiftModifier, {KeyAction::MoveToLineEnd, true}},
    {Qt::Key_PageUp, Qt::NoModifier, {KeyAction::PageUp}},
    {Qt::Key_PageUp, Qt::ShiftModifier, {KeyAction::PageUp, true}},
    {Qt::Key_PageDown, Qt::NoModifier, {KeyAction::PageDown}},
    {Qt::Key_PageDown, Qt::ShiftModifier, {KeyAction::PageDown, true}},
};

// The platform's own keys for these: they differ between desktops.
const std::pair<QKeySequence::StandardKey, KeyAction> kStandardRows[] = {
    {QKeySequence::Undo, KeyAction::Undo},
    {QKeySequence::Redo, KeyAction::Redo},
    {QKeySequence::Cut, KeyAction::Cut},
};

using Combined = int;

// The sort, the duplicate test and the lookup all compare this value, so every key has to pass
// through here.
Combined combined(int key, Qt::KeyboardModifiers modifiers) {
    return QKeyCombination(modifiers & kTold, Qt::Key(key)).toCombined();
}

// The rows sorted by key, made at the first key (the platform's keys are known only once the
// application runs). A key bound above keeps that binding where the platform uses it too.
const std::vector<std::pair<Combined, KeyBinding>>& table() {
    static const std::vector<std::pair<Combined, KeyBinding>> rows = [] {
        std::vector<std::pair<Combined, KeyBinding>> out;
        for (const Row& row : kRows)
            out.emplace_back(combined(row.key, row.modifiers), row.binding);
        // A linear search, because the rows are not sorted yet. It also sees the standard rows
        // added so far, so each combination from the platform goes in once at most. Where Redo
        // includes Control+Y, for example, that key remains Yank.
        const auto bound = [&out](Combined c) {
            return std::any_of(out.begin(), out.end(), [c](const auto& r) { return r.first == c; });
        };
        for (const auto& [standard, action] : kStandardRows)
            for (const QKeySequence& sequence : QKeySequence::keyBindings(standard)) {
                // A sequence of several strokes cannot be recognised from a single key event.
                if (sequence.count() != 1) continue;
                const QKeyCombination key = sequence[0];
                const Combined c = combined(key.key(), key.keyboardModifiers());
                if (!bound(c)) out.emplace_back(c, KeyBinding{action});
            }
        // The binary search in keyBindingOf relies on this order.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }();
    return rows;
}

} // namespace

KeyBinding keyBindingOf(const QKeyEvent& event) {
    // Shift+A leaves at the test below, since character keys have codes under Key_Escape;
    // Control+K still has Control set and goes on to the table, as do Backspace and the arrows.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & kTold;
    // Typing: no binding takes a plain or shifted character.
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && event.key() < Qt::Key_Escape)
        return {};
    const auto& rows = table();
    const Combined key = combined(event.key(), modifiers);
    const auto it = std::lower_bound(rows.begin(), rows.end(), key,
                                     [](const auto& row, Combined c) { return row.first < c; });
    // lower_bound stops at the first row not below the key, which may belong to a higher one, so
    // equality is tested too.
    return it != rows.end() && it->first == key ? it->second : KeyBinding{};
}

objc::Sel selectorOf(KeyBinding binding) {
    // PageDown has the value 15, which gives 16 slots with None. An action placed after it in the
    // enum would index past the array.
    constexpr std::size_t kActions = static_cast<std::size_t>(KeyAction::PageDown) + 1;
    // Indexed by KeyAction; the second name is the one that extends the selection.
    static const std::array<std::array<objc::Sel, 2>, kActions> selectors = [] {
        const std::pair<KeyAction, std::array<const char*, 2>> names[] = {
            {KeyAction::KillToEndOfParagraph, {"deleteToEndOfParagraph:", nullptr}},
            {KeyAction::Yank, {"yank:", nullptr}},
            {KeyAction::Undo, {"undo:", nullptr}},
            {KeyAction::Redo, {"redo:", nullptr}},
            {KeyAction::Cut, {"cut:", nullptr}},
            {KeyAction::DeleteBackward, {"deleteBackward:", nullptr}},
            {KeyAction::DeleteForward, {"deleteForward:", nullptr}},
            {KeyAction::MoveUp, {"moveUp:", "moveUpAndModifySelection:"}},
            {KeyAction::MoveDown, {"moveDown:", "moveDownAndModifySelection:"}},
            {KeyAction::MoveLeft, {"moveLeft:", "moveLeftAndModifySelection:"}},
            {KeyAction::MoveRight, {"moveRight:", "moveRightAndModifySelection:"}},
            {KeyAction::MoveToLineStart,
             {"moveToBeginningOfLine:", "moveToBeginningOfLineAndModifySelection:"}},
            {KeyAction::MoveToLineEnd, {"moveToEndOfLine:", "moveToEndOfLineAndModifySelection:"}},
            {KeyAction::PageUp, {"pageUp:", "pageUpAndModifySelection:"}},
            {KeyAction::PageDown, {"pageDown:", "pageDownAndModifySelection:"}},
        };
        // Slots without a name keep a default Sel: both for None, and the extending one for
        // actions such as Cut or Undo. A new action needs a row in names, or it gets that default
        // as well.
        std::array<std::array<objc::Sel, 2>, kActions> out{};
        for (const auto& [action, pair] : names)
            for (int i = 0; i < 2; ++i)
                if (pair[i]) out[static_cast<int>(action)][i] = objc::NSSelectorFromString(pair[i]);
        return out;
    }();
    return selectors[static_cast<int>(binding.action)][binding.extendsSelection ? 1 : 0];
}

} // namespace appkit
