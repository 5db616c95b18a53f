#include "platform/runtime/files/ScriptTextArgument.h"

#include "platform/runtime/files/TemporaryFile.h"

#include <cstddef>

namespace rt {

namespace {

constexpr std::size_t kLongestTextArgument = 100 * 1024;
constexpr char kTextFileMark[] = "@file:";

} // namespace

ScriptTextArgument::ScriptTextArgument(const std::string& text) : value_(text) {
    if (text.size() <= kLongestTextArgument && text.rfind(kTextFileMark, 0) != 0) return;
    file_ = writePrivateTemporaryFile("velmarin-speech", text);
    // Without the file the text goes as it is; the script run may fail then, as any may.
    if (file_) value_ = kTextFileMark + file_.nativePath();
}

ScriptTextArgument::~ScriptTextArgument() {
    if (file_) file_.remove();
}

} // namespace rt
