#include "platform/webengine/EngineStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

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

// Chromium will not start as root with its sandbox; everyone else keeps it.
void decideSandbox() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Flags that change nothing the user sees: no fetching of updates and field trials behind the
// pages' backs; on a platform without a screen, software drawing. The user's own flags come after
// ours, so that they win.
void addEngineFlags() {
    QByteArray flags = "--disable-background-networking --disable-component-update";
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        flags += " --disable-gpu";
    const QByteArray own = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!own.isEmpty()) flags += " " + own;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

QWebEngineProfile* startEngine(const QString& storageFolder) {
    if (profile || tornDown) return profile;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    decideSandbox();
    addEngineFlags();

    profile = new QWebEngineProfile(QStringLiteral("Velmarin"));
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
