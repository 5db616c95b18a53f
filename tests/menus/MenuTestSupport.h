#pragma once
// Walks over a menu tree for the menu tests.

#include "platform/runtime/kernel/MenuItem.h"

#include <functional>
#include <string>
#include <vector>

namespace menutest {

// Every item below root, depth first in tree order.
std::vector<rt::MenuItem*> descendants(const rt::MenuItem& root);

// The direct child reached from root by the path of child names ("" steps are not allowed).
rt::MenuItem* at(const rt::MenuItem& root, const std::vector<std::string>& path);

// The children of menu as "Name Name#index ..." (the index only for array members).
std::string childNames(const rt::MenuItem& menu);

// Name with "#index" for array members.
std::string label(const rt::MenuItem& item);

// The application object of the program, made once for the test program the way start-up makes
// it (with the single menu bar and the application's menu handlers bound).
void ensureApplication();

} // namespace menutest
