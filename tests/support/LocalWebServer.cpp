#include "support/LocalWebServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalWebServer::LocalWebServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

std::string LocalWebServer::host() const {
    return server_.isListening() ? "127.0.0.1:" + std::to_string(server_.serverPort()) : "";
}

std::string LocalWebServer::url(const std::string& target) const {
    return "http://" + host() + target;
}

void LocalWebServer::setPage(const std::string& path, const std::string& html) {
    pages_[QByteArray::fromStdString(path)] = QByteArray::fromStdString(html);
}

void LocalWebServer::serve(QTcpSocket* socket) {
    // The whole head must be there; a request is answered once and the connection closed.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    requests_ << QString::fromLatin1(target);
    QByteArray path = target;
    if (const qsizetype end = path.indexOf('?'); end >= 0) path.truncate(end);
    const auto page = pages_.constFind(path);
    const bool found = page != pages_.constEnd();
    const QByteArray body = found ? *page : QByteArray("not found");
    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                  QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ") +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
