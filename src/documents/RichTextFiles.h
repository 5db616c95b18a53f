#pragma once
// The five routines that move a document between the text view of a rich text area and a file.
// The text view produces and takes the RTF, RTFD and PDF data; these routines only carry the
// data between it and the file and report failures.

#include "platform/runtime/files/FolderItem.h"

#include <string>

namespace rt {
class TextArea;
}

namespace GlobalModule {

// The RTF data of the whole text, or "" when the text view gives none.
std::string RTFValue(rt::TextArea& area);

// Writes the RTF file. An absent file item shows "f nil". The file is replaced only by complete
// data: when the text view gives no RTF data, "Sorry, but an error occured." is shown and an
// existing file stays as it was; a file that cannot be written is reported the same way. The
// stream is kept, closed, in GlobalModule::tos. Answers whether the file was written, so that a
// failed save leaves the document counting as changed.
bool SaveRTF(rt::TextArea& area, const rt::FolderItem& file);

// Writes the RTFD package. An absent file item shows "f nil"; a write the text view refuses shows
// "Sorry, but an error occured.". Answers whether the package was written.
bool SaveRTFD(rt::TextArea& area, const rt::FolderItem& file);

// Writes the PDF of the text view's whole bounds; answers "" on success, else the failure's text.
// An existing file is replaced only once the new data is complete; an export the user cancelled
// writes nothing and answers "".
std::string ExportTextAreaAsPDF(rt::TextArea& area, const rt::FolderItem& file);

// Replaces the text view's contents by the file's (an RTFD package or an RTF file); answers what
// the text view's reader answered. Shows nothing.
bool ReadRTFDFromFile(rt::TextArea& area, const std::string& nativePath);

} // namespace GlobalModule
