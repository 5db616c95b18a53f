#pragma once
// A text handed to a resource script as one argument. The system refuses a single argument over
// 128 KiB, so a longer text goes as "@file:" followed by the path of a private file that holds
// it; a text that itself begins with "@file:" goes the same way, so that a script never takes a
// spoken text for a path. The file lives as long as the argument.

#include "platform/runtime/files/FolderItem.h"

#include <string>

namespace rt {

class ScriptTextArgument {
public:
    explicit ScriptTextArgument(const std::string& text);
    ~ScriptTextArgument();
    ScriptTextArgument(const ScriptTextArgument&) = delete;
    ScriptTextArgument& operator=(const ScriptTextArgument&) = delete;

    // The argument to pass: the text itself, or the mark and the file's path.
    const std::string& value() const { return value_; }

private:
    std::string value_;
    FolderItem file_;
};

} // namespace rt
