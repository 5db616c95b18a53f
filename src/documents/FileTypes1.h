#pragma once
// The eight document file types of the open and save dialogs and of file drops, made once at start-up.

#include "platform/runtime/files/FileType.h"

#include <string>

namespace FileTypes1 {

void _Initialize();

const rt::FileType& Rtf();
const rt::FileType& RTFD();
const rt::FileType& TEXT();
const rt::FileType& PDF();
const rt::FileType& HTML();
const rt::FileType& XML();
const rt::FileType& JSON();
const rt::FileType& Any();

// The open-dialog filter that admits all eight types.
std::string All();

} // namespace FileTypes1
