#pragma once
// Runs a resource script: an executable file started directly, with the parameters as its
// arguments in their order (never through a shell, so no parameter is ever read as code). The call
// returns when the script ends; a script that must go on working (speech) leaves a process of its
// own behind. A missing or failing script is not reported to the user.

#include "platform/runtime/files/FolderItem.h"

#include <string>
#include <vector>

namespace rt {

// Answers the script's exit code, or -1 when it could not be started.
int runScript(const FolderItem& script, const std::vector<std::string>& parameters);

} // namespace rt
