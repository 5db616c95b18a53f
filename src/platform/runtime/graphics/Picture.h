#pragma once
// A picture (bitmap or vector image), loaded from a file or from the application's Resources folder.

#include <memory>
#include <string>

namespace rt {

class Picture {
public:
    // Resources/<name>; a name without an extension also tries name.png and name.svg. Nothing when
    // no such picture can be read.
    static std::shared_ptr<Picture> fromResources(const std::string& resourceName);
    static std::shared_ptr<Picture> fromFile(const std::string& path);
    Picture(int width, int height); // transparent
    ~Picture();

    int width() const;
    int height() const;

    // The platform's image behind it (the native layer's business): a QImage; a vector picture is
    // drawn at twice its size and carries that as its device pixel ratio.
    const void* platformImage() const;

    // The mask the picture is drawn through (its alpha decides how much of the picture shows, and
    // a window takes its outline from it); none by default.
    void setMask(std::shared_ptr<Picture> mask) { mask_ = std::move(mask); }
    const std::shared_ptr<Picture>& mask() const { return mask_; }

private:
    Picture();
    std::shared_ptr<Picture> mask_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
