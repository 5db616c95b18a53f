#pragma once
// A pop-up menu: rows of text, numbered from 0, of which at most one is selected. Adding rows
// selects nothing; Change is raised whenever the selected row changes, by the user's choice or by
// the program (selecting the row that is already selected is no change).

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

class PopupMenu : public Control, public TextFontSettings {
public:
    explicit PopupMenu(std::optional<std::int64_t> index = std::nullopt);
    ~PopupMenu() override;

    void addRow(const std::string& text);
    void removeAllRows(); // leaves no row selected
    std::int64_t rowCount() const;
    // The text of a row; empty for a row that does not exist.
    std::string rowText(std::int64_t row) const;

    // The selected row, -1 for none.
    std::int64_t listIndex() const;
    // -1 selects none; a row that does not exist is refused and the selection stays.
    void setListIndex(std::int64_t row);
    // The selected row's text, empty when none is selected.
    std::string text() const;

    std::function<void()> Change;

private:
    void applyFont() override;
};

} // namespace rt
