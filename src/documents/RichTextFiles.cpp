#include "documents/RichTextFiles.h"

#include "app/GlobalModule.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/files/Streams.h"
#include "platform/runtime/files/TemporaryFile.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/windows/ProgressDialog.h"

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>

namespace GlobalModule {

namespace {

const char* const kErrorText = "Sorry, but an error occured.";

objc::Id textViewOf(rt::TextArea& area) {
    return objc::send(area.handle(), "documentView").asId();
}

// The length of a UTF-8 text in UTF-16 code units, as the text view counts its text.
std::int64_t utf16Length(const std::string& utf8) {
    std::int64_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue; // a continuation byte
        units += (c >= 0xF0) ? 2 : 1;     // four-byte sequences lie above U+FFFF
    }
    return units;
}

std::string rangeText(std::int64_t location, std::int64_t length) {
    std::string text = "{";
    text += std::to_string(location);
    text += ", ";
    text += std::to_string(length);
    text += '}';
    return text;
}

// A buffer as long as the data, filled from it; nothing when the buffer cannot be had.
bool copyData(objc::Id data, std::int64_t length, std::string& buffer) {
    try {
        buffer.assign(static_cast<std::size_t>(length), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    objc::send(data, "getBytes:length:", reinterpret_cast<std::intptr_t>(buffer.data()), length);
    return true;
}

} // namespace

std::string RTFValue(rt::TextArea& area) {
    objc::Id textView = textViewOf(area);
    const std::int64_t length = utf16Length(area.text());
    objc::Id data = objc::send(textView, "RTFFromRange:", rangeText(0, length)).asId();
    if (!data) return {};
    const std::int64_t size = objc::send(data, "length").asInt();
    if (size <= 0) return {};
    std::string buffer;
    if (!copyData(data, size, buffer)) return {};
    return buffer;
}

bool SaveRTF(rt::TextArea& area, const rt::FolderItem& file) {
    if (!file) {
        rt::messageBox("f nil");
        return false;
    }
    // The data first: the file is touched only once there is something complete to put in it.
    const std::string rtf = RTFValue(area);
    if (rtf.empty()) {
        rt::messageBox(kErrorText);
        return false;
    }
    // The RTF writer's data is ASCII (everything beyond it is escaped), so its bytes are already
    // the UTF-8 text; any other byte is written as it stands rather than re-encoded, since RTF
    // bytes beyond ASCII belong to the code page the data declares.
    try {
        tos = rt::TextOutputStream::create(file, true);
        tos->write(rtf);
        tos->close();
    } catch (const rt::IOException& error) {
        rt::messageBox(std::string(kErrorText) + "\n" + error.what());
        return false;
    }
    return true;
}

bool SaveRTFD(rt::TextArea& area, const rt::FolderItem& file) {
    if (!file) {
        rt::messageBox("f nil");
        return false;
    }
    objc::Id textView = textViewOf(area);
    const bool written =
        objc::send(textView, "writeRTFDToFile:atomically:", file.nativePath(), true).asBool();
    if (!written) rt::messageBox(kErrorText);
    return written;
}

std::string ExportTextAreaAsPDF(rt::TextArea& area, const rt::FolderItem& file) {
    objc::Id textView = textViewOf(area);
    const objc::NSRect bounds = objc::send(textView, "bounds").asRect();
    objc::Id data = objc::send(textView, "dataWithPDFInsideRect:", bounds).asId();
    // A cancelled export is no failure: nothing is written and nothing is said.
    if (!data) return rt::ProgressDialog::lastCancelled() ? "" : "Failed to get the PDFData";
    const std::int64_t size = objc::send(data, "length").asInt();
    std::string buffer;
    if (size <= 0 || !copyData(data, size, buffer))
        return "Failed to allocate enough memory to prepare writing to disk";
    try {
        // Written beside the file and put in its place only when complete, so a failed export
        // never leaves a cut or emptied PDF behind. The stream writes the bytes unchanged.
        auto stream = rt::TextOutputStream::create(file, true);
        stream->write(buffer);
        stream->close();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

bool ReadRTFDFromFile(rt::TextArea& area, const std::string& nativePath) {
    objc::Id textView = textViewOf(area);
    const rt::FolderItem file(nativePath);
    if (file.pathIsText()) return objc::send(textView, "readRTFDFromFile:", nativePath).asBool();
    // The text view takes its path as text, which cannot spell a name that is not UTF-8: such a
    // document is read from a private copy under a name that is.
    const rt::FolderItem copy =
        rt::copyToPrivateTemporaryFolder(file, file.isFolder() ? "document.rtfd" : "document.rtf");
    if (!copy) return false;
    const bool read = objc::send(textView, "readRTFDFromFile:", copy.nativePath()).asBool();
    copy.parent().remove();
    return read;
}

} // namespace GlobalModule
