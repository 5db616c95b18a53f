// Finding the running input-method framework and talking to it over D-Bus. Nothing here goes
// through a shell; the only texts sent are our own engine names.

#include "platform/textinput/InputSources.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <optional>

namespace textinput {

namespace {

// A local framework answers in a few milliseconds; one that does not within this is treated as
// not running, so that start-up never stalls on it.
constexpr int kCallTimeoutMs = 200;

const char* const kIBusService = "org.freedesktop.IBus";
const char* const kIBusPath = "/org/freedesktop/IBus";
const char* const kIBusInterface = "org.freedesktop.IBus";
const char* const kFcitxService = "org.fcitx.Fcitx5";
const char* const kFcitxPath = "/controller";
const char* const kFcitxInterface = "org.fcitx.Fcitx.Controller1";

const char* const kIBusJapanese[] = {"mozc-jp", "anthy", "kkc"};
const char* const kFcitxJapanese[] = {"mozc", "anthy", "kkc"};
const char* const kIBusUSLayout = "xkb:us::eng";

struct State {
    std::optional<std::string> ibusFolder; // overrides, when set
    std::optional<std::string> sessionAddress;
    std::string ibusKeyboardBefore; // the xkb engine active before the Japanese one was chosen
};

State& state() {
    static State s;
    return s;
}

bool processAlive(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString ibusFolder() {
    if (state().ibusFolder) return QString::fromStdString(*state().ibusFolder);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ibus/bus");
}

// The address of the running ibus daemon: its own variable when the session sets one, else the
// newest address file whose daemon is alive.
QString ibusAddress() {
    if (!state().ibusFolder) {
        QByteArray fromEnvironment = qgetenv("IBUS_ADDRESS");
        if (!fromEnvironment.isEmpty()) return QString::fromUtf8(fromEnvironment);
    }
    QString folder = ibusFolder();
    if (folder.isEmpty()) return {};
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (info.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
        detail::IBusAddress a = detail::parseIBusAddressFile(file.readAll().toStdString());
        if (!a.address.empty() && processAlive(a.pid)) return QString::fromStdString(a.address);
    }
    return {};
}

QString sessionAddress() {
    if (state().sessionAddress) return QString::fromStdString(*state().sessionAddress);
    QByteArray fromEnvironment = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) return QString::fromUtf8(fromEnvironment);
    // Without the variable, only the bus at its usual place: a bus must never be started for us.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

// A connection of our own to the bus at the address; not connected when there is none.
QDBusConnection connectionTo(const QString& address, const QString& name) {
    static QHash<QString, QString> addressOf;
    if (address.isEmpty()) return QDBusConnection(QString());
    auto known = addressOf.constFind(name);
    if (known != addressOf.constEnd()) {
        QDBusConnection existing(name);
        if (*known == address && existing.isConnected()) return existing;
        QDBusConnection::disconnectFromBus(name);
        addressOf.remove(name);
    }
    QDBusConnection c = QDBusConnection::connectToBus(address, name);
    if (!c.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return QDBusConnection(QString());
    }
    addressOf.insert(name, address);
    return c;
}

QDBusMessage call(QDBusConnection& bus, const char* service, const char* path, const char* iface,
                  const char* method, const QList<QVariant>& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(iface), QString::fromLatin1(method));
    m.setArguments(args);
    return bus.call(m, QDBus::Block, kCallTimeoutMs);
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// --- ibus ---------------------------------------------------------------------------------

QDBusConnection ibusBus() {
    return connectionTo(ibusAddress(), QStringLiteral("velmarin-textinput-ibus"));
}

// The bus is the daemon's own: reaching it means the daemon runs.
bool ibusRunning(QDBusConnection& bus) {
    return bus.isConnected();
}

// The name of the global engine: the third field of the engine description that ibus answers.
std::string ibusCurrentEngine(QDBusConnection& bus) {
    QDBusMessage reply = call(bus, kIBusService, kIBusPath, kIBusInterface, "GetGlobalEngine");
    if (!succeeded(reply) || reply.arguments().isEmpty()) return {};
    QVariant outer = reply.arguments().first();
    if (outer.canConvert<QDBusVariant>()) outer = outer.value<QDBusVariant>().variant();
    if (!outer.canConvert<QDBusArgument>()) return {};
    const QDBusArgument description = outer.value<QDBusArgument>();
    if (!description.currentSignature().startsWith(QStringLiteral("(sa{sv}s"))) return {};
    QString typeName, name;
    QVariantMap attachments;
    description.beginStructure();
    description >> typeName >> attachments >> name;
    return name.toStdString();
}

bool ibusSelect(QDBusConnection& bus, const std::string& engine) {
    return succeeded(call(bus, kIBusService, kIBusPath, kIBusInterface, "SetGlobalEngine",
                          {QString::fromStdString(engine)}));
}

// --- fcitx5 -------------------------------------------------------------------------------

QDBusConnection sessionBus() {
    return connectionTo(sessionAddress(), QStringLiteral("velmarin-textinput-session"));
}

bool fcitxRunning(QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    QDBusMessage reply =
        call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "NameHasOwner", {QString::fromLatin1(kFcitxService)});
    return succeeded(reply) && !reply.arguments().isEmpty() && reply.arguments().first().toBool();
}

std::string fcitxCurrent(QDBusConnection& bus) {
    QDBusMessage reply =
        call(bus, kFcitxService, kFcitxPath, kFcitxInterface, "CurrentInputMethod");
    if (!succeeded(reply) || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString().toStdString();
}

bool fcitxSelect(QDBusConnection& bus, const char* name) {
    if (!succeeded(call(bus, kFcitxService, kFcitxPath, kFcitxInterface, "SetCurrentIM",
                        {QString::fromLatin1(name)})))
        return false;
    // An input method that is not installed is refused without an error: look whether it took.
    return fcitxCurrent(bus) == name;
}

} // namespace

// ---------------------------------------------------------------------------------------------

detail::IBusAddress detail::parseIBusAddressFile(const std::string& text) {
    IBusAddress result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("IBUS_ADDRESS=", 0) == 0) {
            result.address = line.substr(13);
        } else if (line.rfind("IBUS_DAEMON_PID=", 0) == 0) {
            try {
                result.pid = std::stol(line.substr(16));
            } catch (const std::exception&) {
                result.pid = 0;
            }
        }
        start = end + 1;
    }
    return result;
}

void overrideLocations(const std::string& ibusBusFolder, const std::string& sessionBusAddress) {
    state().ibusFolder = ibusBusFolder;
    state().sessionAddress = sessionBusAddress;
}

void clearLocationOverrides() {
    state().ibusFolder.reset();
    state().sessionAddress.reset();
}

Framework runningFramework() {
    if (QDBusConnection ibus = ibusBus(); ibusRunning(ibus)) return Framework::IBus;
    if (QDBusConnection session = sessionBus(); fcitxRunning(session)) return Framework::Fcitx5;
    return Framework::None;
}

bool selectJapaneseInputSource() {
    if (QDBusConnection ibus = ibusBus(); ibusRunning(ibus)) {
        std::string current = ibusCurrentEngine(ibus);
        if (current.rfind("xkb:", 0) == 0) state().ibusKeyboardBefore = current;
        for (const char* engine : kIBusJapanese)
            if (ibusSelect(ibus, engine)) return true;
        return false;
    }
    if (QDBusConnection session = sessionBus(); fcitxRunning(session)) {
        for (const char* name : kFcitxJapanese)
            if (fcitxSelect(session, name)) return true;
        return false;
    }
    return false;
}

bool selectASCIICapableInputSource() {
    if (QDBusConnection ibus = ibusBus(); ibusRunning(ibus)) {
        if (ibusCurrentEngine(ibus).rfind("xkb:", 0) == 0) return true; // already a layout
        const std::string& before = state().ibusKeyboardBefore;
        if (!before.empty() && ibusSelect(ibus, before)) return true;
        return ibusSelect(ibus, kIBusUSLayout);
    }
    if (QDBusConnection session = sessionBus(); fcitxRunning(session)) {
        // Deactivating returns to the group's first input method, its keyboard layout.
        return succeeded(call(session, kFcitxService, kFcitxPath, kFcitxInterface, "Deactivate"));
    }
    return false;
}

} // namespace textinput
