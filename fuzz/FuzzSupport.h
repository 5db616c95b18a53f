// What both fuzz targets share: one offscreen QGuiApplication for the process (fonts and images
// need it) and the bytes of a small PNG for attachments.
#pragma once

#include <QByteArray>

namespace fuzz {

// Creates the application on first use; call from LLVMFuzzerInitialize.
void startApplication();

QByteArray tinyPng();

} // namespace fuzz
