// Recovery after an interrupted package save. Qt-free, so that the program's document list can
// call it where it lists a book.
#pragma once

#include <string>

namespace richtext {

// Puts back under its name a package that an interrupted save left only in a hidden working
// folder of this folder, and removes the working folders such saves left behind. Only folders
// this program made are touched: a working folder's name, the mark written in it when it was made,
// and nothing in it but what a save writes. Working folders of a save still under way are left
// alone, and nothing else in the folder is touched, whatever its name. Answers how many packages
// were put back.
int recoverPackageSaves(const std::string& folder);

} // namespace richtext
