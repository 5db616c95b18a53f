#pragma once
// The five standard edit items (EditCut, EditCopy, EditPaste, EditClear, EditSelectAll): the
// focused text control carries them out itself, as its own cut, copy, paste, delete-selection and
// select-all, without any handler of the program.

#include <string>

namespace rt::platform {

// Whether the item name is a standard edit item that the focused text control can carry out now.
bool standardEditServes(const std::string& name);
// Carries it out; false when it is no standard edit item or no text control can take it.
bool performStandardEdit(const std::string& name);

} // namespace rt::platform
