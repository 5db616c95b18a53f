#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for tests of web pages: it answers GET requests
// for the pages it was given, 404 for the rest, and keeps the request targets it saw.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <string>

class LocalWebServer : public QObject {
public:
    LocalWebServer();

    // "127.0.0.1:PORT", for use as a host; empty when the server could not listen.
    std::string host() const;
    std::string url(const std::string& target) const; // "http://" + host + target

    // The page answered for a path (the target without its query and fragment).
    void setPage(const std::string& path, const std::string& html);

    // Every request target, as sent, in the order received.
    const QStringList& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket);
    QTcpServer server_;
    QMap<QByteArray, QByteArray> pages_;
    QStringList requests_;
};
