#pragma once
// Runs a resource script: an executable file started directly, with the parameters as its
// arguments in their order (never through a shell, so no parameter is ever read as code). The call
// returns when the script ends; a script that must go on working (speech) leaves a process of its
// own behind. What the script writes to its error output is handed back to the caller, which may
// show it; it also goes on to the program's own error output.

#include "platform/runtime/files/FolderItem.h"

#include <string>
#include <vector>

namespace rt {

// Answers the script's exit code, or -1 when it could not be started. With `errorOutput`, that is
// set to what the script wrote to its error output (its last 4 KiB at most).
int runScript(const FolderItem& script, const std::vector<std::string>& parameters,
              std::string* errorOutput = nullptr);

} // namespace rt
