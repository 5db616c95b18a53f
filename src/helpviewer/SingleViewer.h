#pragma once
// One help viewer per user and book: a viewer started while another shows the same book hands the
// request over to it (which comes to the front) and ends, so that choosing ヘルプ again and again
// never piles up viewers.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

class SingleViewer final : public QObject {
public:
    // The key tells books apart (the book's folder).
    explicit SingleViewer(const QString& key);

    // Whether a viewer of the book is running and took the request: this one then ends.
    bool handedOver();
    // Listens for the viewers started later; each request runs onRequest. False when the place
    // cannot be taken (the viewer still works, alone).
    bool listen(std::function<void()> onRequest);

    const QString& name() const { return name_; }

private:
    QString name_;
    QLocalServer server_;
    std::function<void()> onRequest_;
};
