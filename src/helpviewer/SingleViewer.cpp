#include "helpviewer/SingleViewer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// The socket lies in the user's runtime folder, which only the user can enter; without one, in
// the temporary folder under a name that carries the user's number.
QString socketName(const QString& key) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("velmarin-help-") + QString::fromLatin1(hash));
    return QDir::temp().filePath(QStringLiteral("velmarin-help-%1-%2")
                                     .arg(::getuid())
                                     .arg(QString::fromLatin1(hash)));
}

constexpr int kWaitMs = 1000;

} // namespace

SingleViewer::SingleViewer(const QString& key) : name_(socketName(key)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                socket->readAll();
                if (onRequest_) onRequest_();
            });
        }
    });
}

bool SingleViewer::handedOver() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write("show\n");
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleViewer::listen(std::function<void()> onRequest) {
    onRequest_ = std::move(onRequest);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_)) return true;
    // A viewer that ended without closing its socket left the name behind.
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}
