#pragma once
// A block of bytes that the native layer hands to the program: the RTF and PDF data of the text
// view. The program learns its length and copies the bytes into a buffer of its own.

#include "platform/objc/Class.h"

#include <QByteArray>

#include <cstdint>

namespace appkit {

class NSData : public objc::Object {
public:
    static objc::Class* classObject();
    // A new data object (count 1) holding the bytes.
    static NSData* create(QByteArray bytes);

    NSData() = default;

    const QByteArray& data() const { return bytes_; }

    // The number of bytes.
    std::int64_t length() const { return bytes_.size(); }
    // Copies the first `length` bytes into the buffer at `address`. The message runtime carries
    // no raw pointers, so the buffer's address travels as an integer (0 copies nothing). Never
    // copies more than the data holds; a negative length copies nothing.
    void getBytesLength(std::int64_t address, std::int64_t length) const;

private:
    QByteArray bytes_;
};

void registerDataClass();

} // namespace appkit
