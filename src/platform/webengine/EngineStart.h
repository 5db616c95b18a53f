#pragma once
// Starting the web engine inside a running application, once per process: what the engine needs
// of the process before its first page (the sandbox decision, its command-line flags) and the one
// profile that every page shares. The shared OpenGL context is made before this module is loaded.

#include <QString>

class QWebEngineProfile;

namespace webengine {

// Prepares the process and answers the profile (made on the first call; the storage folder of
// later calls is not read). nullptr when the engine cannot run here.
QWebEngineProfile* startEngine(const QString& storageFolder);

// Runs before the engine's own teardown when the application ends: views that are still open
// must be gone before their profile, and the profile before the engine.
void atEngineEnd(void (*cleanup)());

} // namespace webengine
