#pragma once
// The Japanese texts of the platform's own dialogs (file, colour, print): Qt's catalogue, and the
// few texts that catalogue lacks. Installed while the object lives; the runtime keeps one for the
// whole run.

#include <memory>

namespace rt {

class PlatformTranslations {
public:
    PlatformTranslations();
    ~PlatformTranslations();
    PlatformTranslations(const PlatformTranslations&) = delete;
    PlatformTranslations& operator=(const PlatformTranslations&) = delete;

private:
    struct Installed;
    std::unique_ptr<Installed> installed_;
};

} // namespace rt
