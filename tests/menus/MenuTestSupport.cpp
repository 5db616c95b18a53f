#include "MenuTestSupport.h"

#include "app/Startup.h"
#include "menus/ApplicationMenuHandlers.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/files/FolderItem.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace menutest {

namespace {

void collect(const rt::MenuItem& item, std::vector<rt::MenuItem*>& out) {
    for (std::size_t i = 0; i < item.count(); ++i) {
        out.push_back(item.child(i));
        collect(*item.child(i), out);
    }
}

// The pictures are loaded from the Resources folder of the bundle in the application folder. Give
// the test program an application folder of its own holding copies of the source tree's pictures,
// before any test asks for a picture (the picture accessors keep what they loaded).
class ResourcesLayout : public ::testing::Environment {
  public:
    void SetUp() override {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        const std::string root = folder_->path().toStdString();
        const std::filesystem::path resources =
            std::filesystem::path(root) / "Velmarin" / "Resources";
        std::filesystem::create_directories(resources);
        for (const auto& entry :
             std::filesystem::directory_iterator(VELMARIN_SOURCE_DIR "/resources"))
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), resources / entry.path().filename());
        rt::overrideApplicationFolder(root);
    }
    void TearDown() override { folder_.reset(); }

  private:
    std::unique_ptr<QTemporaryDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const resourcesLayout =
    ::testing::AddGlobalTestEnvironment(new ResourcesLayout);

} // namespace

void ensureApplication() {
    static const bool made = [] {
        _NewAppInstance();
        _ApplicationAddMenuHandlers();
        return true;
    }();
    (void)made;
}

std::vector<rt::MenuItem*> descendants(const rt::MenuItem& root) {
    std::vector<rt::MenuItem*> out;
    collect(root, out);
    return out;
}

rt::MenuItem* at(const rt::MenuItem& root, const std::vector<std::string>& path) {
    const rt::MenuItem* item = &root;
    for (const std::string& name : path) {
        item = item->child(name);
        if (item == nullptr) return nullptr;
    }
    return const_cast<rt::MenuItem*>(item);
}

std::string label(const rt::MenuItem& item) {
    return item.hasIndex() ? item.name() + "#" + std::to_string(item.index()) : item.name();
}

std::string childNames(const rt::MenuItem& menu) {
    std::string out;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        if (i > 0) out += ' ';
        out += label(*menu.child(i));
    }
    return out;
}

} // namespace menutest
