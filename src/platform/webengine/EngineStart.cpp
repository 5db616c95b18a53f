#include "platform/webengine/EngineStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

#include <optional>
#include <vector>

namespace webengine {

namespace {

std::vector<void (*)()>& cleanups() {
    static std::vector<void (*)()> list;
    return list;
}

QWebEngineProfile* profile = nullptr;
bool tornDown = false;

void tearDown() {
    if (tornDown) return;
    tornDown = true;
    for (auto it = cleanups().rbegin(); it != cleanups().rend(); ++it)
        (*it)();
    delete profile;
    profile = nullptr;
}

// A variable of the environment set while the engine starts, which reads it then, and put back
// afterwards: programs the editor starts later (scripts, the desktop's browser) get the user's
// own environment.
class EngineVariable {
public:
    EngineVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EngineVariable() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EngineVariable(const EngineVariable&) = delete;
    EngineVariable& operator=(const EngineVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Chromium will not start as root with its sandbox; everyone else keeps it.
QByteArray sandboxSetting() {
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    return ::geteuid() == 0 ? QByteArray("1") : QByteArray();
}

// Flags that change nothing the user sees: no fetching of updates and field trials behind the
// pages' backs; on a platform without a screen, software drawing. The user's own flags come after
// ours, so that they win.
QByteArray engineFlags() {
    QByteArray flags = "--disable-background-networking --disable-component-update";
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        flags += " --disable-gpu";
    const QByteArray own = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!own.isEmpty()) flags += " " + own;
    return flags;
}

} // namespace

QWebEngineProfile* startEngine(const QString& storageFolder) {
    if (profile || tornDown) return profile;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    {
        // The engine reads both as its first profile is made.
        const QByteArray sandbox = sandboxSetting();
        std::optional<EngineVariable> noSandbox;
        if (!sandbox.isEmpty()) noSandbox.emplace("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
        const EngineVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags());
        profile = new QWebEngineProfile(QStringLiteral("Velmarin"));
    }
    if (!storageFolder.isEmpty()) {
        QDir().mkpath(storageFolder);
        profile->setPersistentStoragePath(storageFolder);
        profile->setCachePath(QDir(storageFolder).filePath(QStringLiteral("Cache")));
    }
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // New windows only where the user asked for one (a click): each goes to the desktop's browser,
    // and a page must not start browsers on its own.
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The views and the profile go while the application still runs its loop's end. Once the
    // application object is being destroyed, the views' drawing can no longer be torn down
    // safely: they are left to the end of the process (the engine ends on its own).
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, tearDown);
    qAddPostRoutine([] { tornDown = true; });
    return profile;
}

void atEngineEnd(void (*cleanup)()) {
    cleanups().push_back(cleanup);
}

} // namespace webengine
