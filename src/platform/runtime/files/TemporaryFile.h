#pragma once
// Private temporary files: made in the temporary folder, readable and writable by this user only,
// and never removed behind the program's back: the caller removes the file when it is done.

#include "platform/runtime/files/FolderItem.h"

#include <string>

namespace rt {

// Writes the bytes to a new file of a unique name beginning with the prefix, in the temporary
// folder. Answers the file, or no item when it could not be made or written completely (nothing is
// left behind then).
FolderItem writePrivateTemporaryFile(const std::string& prefix, const std::string& bytes);

// Copies a file or folder (with what it holds; links inside stay links, an alias given is followed)
// into a new private folder of the temporary folder, under the given name. Answers the copy, or no
// item when it could not be made completely (nothing is left behind then). The caller removes the
// copy's folder.
FolderItem copyToPrivateTemporaryFolder(const FolderItem& item, const std::string& name);

} // namespace rt
