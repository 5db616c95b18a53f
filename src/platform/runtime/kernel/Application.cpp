#include "platform/runtime/kernel/Application.h"

#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/PlatformTranslations.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/kernel/StandardEdit.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMetaObject>
#include <QStringList>
#include <filesystem>
#include <unistd.h>

namespace rt {

namespace {

Application* registered = nullptr;

// The bundle's folder name when the application folder is pointed elsewhere (tests): the layout
// below it is the real one, so a test can lay out its own Resources.
constexpr const char* kBundleName = "Velmarin";

std::string executablePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string parentPath(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// Default enabling: an item with its auto-enable mark set stands enabled when something serves it
// (its class, a handler bound to its name by the front window or the application, the focused
// text control for the standard edit items) and disabled otherwise; a submenu title with the mark
// set opens its submenu. An item whose mark is clear stands disabled until an enabling step says
// otherwise.
bool served(const MenuItem& item, const Window* front, const MenuHandlerTable& appHandlers) {
    if (item.isSeparator()) return false;
    if (item.isMenuTitle()) return true;
    if (item.hasOwnAction() || item.role() == MenuItemRole::Quit) return true;
    if (front && front->menuHandlers().has(item.name())) return true;
    if (appHandlers.has(item.name())) return true;
    return platform::standardEditServes(item.name());
}

template <class Visit> void eachItem(MenuItem& parent, Visit&& visit) {
    for (std::size_t i = 0; i < parent.count(); ++i) {
        MenuItem* child = parent.child(i);
        visit(*child);
        eachItem(*child, visit);
    }
}

bool loopRunning = false;
QApplication* ownApplication = nullptr; // made by initialiseRuntime, ended by run

// Read once: the font list of the menus is built once per process, and asking the font database
// again for every index would copy the whole list each time.
const std::vector<std::string>& installedFontFamilies() {
    static const std::vector<std::string> families = [] {
        std::vector<std::string> list;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            for (const QString& family : QFontDatabase::families())
                list.push_back(family.toStdString());
        return list;
    }();
    return families;
}

} // namespace

Application::Application() = default;

Application::~Application() {
    if (registered == this) registered = nullptr;
}

Application* Application::instance() {
    return registered;
}

void Application::registerAsApplication() {
    registered = this;
    platform::ensureRuntimeHooks();
    platform::refreshApplicationMenuBars();
}

void Application::setVersion(std::array<int, 5> numbers, std::array<std::string, 3> texts) {
    version_ = numbers;
    versionTexts_ = std::move(texts);
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationVersion(QString::fromStdString(versionText()));
}

std::string Application::versionText() const {
    return std::to_string(version_[0]) + "." + std::to_string(version_[1]) + "." +
           std::to_string(version_[2]);
}

void Application::setMenuBar(MenuBar* bar) {
    menuBar_ = bar;
    if (registered == this) platform::refreshApplicationMenuBars();
}

void Application::addMenuHandler(const std::string& name, MenuHandlerTable::Plain handler) {
    handlers_.bind(name, std::move(handler));
}

void Application::addMenuHandler(const std::string& name, MenuHandlerTable::Indexed handler) {
    handlers_.bind(name, std::move(handler));
}

void Application::updateMenus() {
    Window* front = Window::frontWindow();
    MenuBar* bar = front && front->menuBar() ? front->menuBar() : menuBar_;
    if (!bar) return;
    eachItem(*bar, [&](MenuItem& item) {
        item.setEnabled(item.autoEnable() && served(item, front, handlers_));
    });
    // The items that decide for themselves, then the window's step, then the application's.
    eachItem(*bar, [](MenuItem& item) {
        if (item.hasOwnEnabling()) item.Event_EnableMenu();
    });
    if (front && front->EnableMenuItems) front->EnableMenuItems();
    if (EnableMenuItems) EnableMenuItems();
}

bool Application::dispatch(MenuItem& item) {
    if (!item.enabled() || !item.visible() || item.isSeparator() || item.isMenuTitle())
        return false;
    if (item.role() == MenuItemRole::Quit) {
        quit();
        return true;
    }
    if (item.hasOwnAction() && item.Event_Action()) return true;
    if (Window* front = Window::frontWindow(); front && front->menuHandlers().invoke(item))
        return true;
    if (platform::performStandardEdit(item.name())) return true;
    return handlers_.invoke(item);
}

int Application::run() {
    if (!QCoreApplication::instance()) initialiseRuntime();
    if (registered != this) registerAsApplication();
    platform::ensureRuntimeHooks();
    // Open is the loop's first event.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            if (!Open) return;
            if (!platform::guarded([this] { Open(); }) && !Window::frontWindow() && !quitting_) {
                // Start-up failed before any window came up: nothing would be left to quit from.
                QCoreApplication::exit(1);
            }
        },
        Qt::QueuedConnection);
    platform::quitOnTerminationRequest();
    loopRunning = true;
    const int status = QCoreApplication::exec();
    loopRunning = false;
    // The platform's application made by initialiseRuntime ends with the loop, while the process
    // still runs normally: torn down among the static destructors, it would find parts of the
    // platform already gone. Its end also hands the clipboard over to the desktop.
    delete ownApplication;
    ownApplication = nullptr;
    return status;
}

void Application::quit() {
    // A window's Close that asks to quit while the quit closes the windows is already answered.
    if (quitting_) return;
    quitting_ = true;
    struct Reset {
        bool& flag;
        bool done = false;
        ~Reset() {
            if (!done) flag = false;
        }
    } reset{quitting_};
    if (CancelClose && CancelClose()) return;
    for (Window* w : Window::windows()) {
        // The list is a copy: a window that an earlier Close closed is passed over.
        if (w->isClosed()) continue;
        const auto open = Window::windows();
        if (std::find(open.begin(), open.end(), w) == open.end()) continue;
        if (!w->close()) return;
    }
    if (Close) Close();
    reset.done = true;
    // Only a running loop is ended: outside run() (a test) there is nothing to leave, and ending
    // no loop would leave the next one to start ending at once.
    if (loopRunning) QCoreApplication::exit(0);
}

void Application::forgetFinishedQuit() {
    if (!loopRunning) quitting_ = false;
}

int Application::fontCount() {
    return int(installedFontFamilies().size());
}

std::string Application::font(int index) {
    const auto& families = installedFontFamilies();
    if (index < 0 || index >= int(families.size())) return {};
    return families[std::size_t(index)];
}

FolderItem Application::executableFile() {
    const std::string overridden = overriddenApplicationFolder();
    if (!overridden.empty())
        return FolderItem(overridden + "/" + kBundleName + "/bin/" + kBundleName);
    return FolderItem(executablePath());
}

FolderItem Application::bundleFolder() {
    const std::string overridden = overriddenApplicationFolder();
    if (!overridden.empty()) return FolderItem(overridden + "/" + kBundleName);
    return FolderItem(parentPath(parentPath(executablePath())));
}

FolderItem Application::applicationFolder() {
    const std::string overridden = overriddenApplicationFolder();
    if (!overridden.empty()) return FolderItem(overridden);
    const std::string beside = parentPath(bundleFolder().nativePath());
    if (::access(beside.c_str(), W_OK) == 0) return FolderItem(beside);
    // An installed bundle lies in a folder the user cannot write: the user's own data folder
    // stands in for it, and its books are made the first time.
    const std::string own = specialFolder(SpecialFolderKind::ApplicationData).nativePath() + "/" +
                            kBundleName;
    static std::string booksMadeIn;
    if (booksMadeIn != own) {
        std::error_code error;
        for (int i = 0; i < 10; ++i)
            std::filesystem::create_directories(own + "/DataBase/Books0" + std::to_string(i), error);
        if (!error) booksMadeIn = own;
    }
    return FolderItem(own);
}

FolderItem Application::resourcesFolder() {
    return FolderItem(bundleFolder().nativePath() + "/Resources");
}

void initialiseRuntime() {
    if (QCoreApplication::instance()) return;
    // Sharp on every screen: fractional scale factors are used as they are, not rounded.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // The process arguments are not read: the platform application sees the program's name only.
    static int argc = 1;
    static char name[] = "Velmarin";
    static char* argv[] = {name, nullptr};
    ownApplication = new QApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmarin"));
    // The desktop matches the windows to the installed entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmarin.Velmarin"));
    // Closing the last window does not end the program by itself: the program asks to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The interface is Japanese: the platform's own dialogs (file, colour, print) speak it too.
    static PlatformTranslations platformTexts;
    platform::ensureRuntimeHooks();
}

} // namespace rt
