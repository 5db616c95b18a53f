#include "platform/appkit/kernel/NSData.h"

#include <algorithm>
#include <cstring>

namespace appkit {

objc::Class* NSData::classObject() {
    static objc::Class* cls = [] {
        registerDataClass();
        return objc::lookUpClass("NSData");
    }();
    return cls;
}

NSData* NSData::create(QByteArray bytes) {
    auto* data = objc::createInstance<NSData>(classObject());
    data->bytes_ = std::move(bytes);
    return data;
}

void NSData::getBytesLength(std::int64_t address, std::int64_t length) const {
    if (address == 0 || length <= 0) return;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(length, bytes_.size()));
    if (count == 0) return;
    std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), bytes_.constData(),
                count);
}

void registerDataClass() {
    objc::ClassBuilder<NSData>("NSData", "NSObject")
        .method("length", &NSData::length)
        .method("getBytes:length:", &NSData::getBytesLength);
}

} // namespace appkit
