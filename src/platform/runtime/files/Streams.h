#pragma once
// Text and binary streams on files. Failures throw IOException with a message fit for the user.

#include "platform/runtime/files/FolderItem.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace rt {

class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextInputStream {
public:
    static std::unique_ptr<TextInputStream> open(const FolderItem& file); // UTF-8
    virtual ~TextInputStream() = default;
    virtual std::string readAll() = 0;
    virtual void close() = 0;
};

class TextOutputStream {
public:
    // Replaces any file of that name. With atomic on, the text goes to a temporary file beside the
    // target that takes the target's place only when close() succeeds.
    static std::unique_ptr<TextOutputStream> create(const FolderItem& file, bool atomic = true);
    virtual ~TextOutputStream() = default;
    virtual void write(const std::string& text) = 0;
    // Throws when the text could not be stored whole. A stream dropped without close() is closed
    // then, silently: an atomic one that failed leaves the old file as it was.
    virtual void close() = 0;
};

class BinaryStream {
public:
    static std::unique_ptr<BinaryStream> open(const FolderItem& file, bool writable);
    static std::unique_ptr<BinaryStream> create(const FolderItem& file);
    virtual ~BinaryStream() = default;
    virtual std::int64_t length() const = 0;
    virtual void setLength(std::int64_t length) = 0;
    virtual std::string read(std::int64_t count) = 0;
    virtual void write(const std::string& bytes) = 0;
    virtual void close() = 0;
};

} // namespace rt
