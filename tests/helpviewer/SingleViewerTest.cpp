// One help viewer per book: a second viewer hands its request to the first, which is told to come
// to the front; another book has a viewer of its own; a viewer that went away leaves the way free.

#include "helpviewer/SingleViewer.h"
#include "support/EventLoop.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString freshBook() {
    return QStringLiteral("/books/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SingleViewer, ASecondViewerOfTheBookBringsTheFirstToTheFront) {
    const QString book = freshBook();
    auto first = std::make_unique<SingleViewer>(book);
    ASSERT_FALSE(first->handedOver()) << "no viewer runs yet";
    int requests = 0;
    ASSERT_TRUE(first->listen([&] { ++requests; }));

    SingleViewer second(book);
    EXPECT_TRUE(second.handedOver());
    EXPECT_TRUE(runEventLoopUntil([&] { return requests == 1; }));
    SingleViewer third(book);
    EXPECT_TRUE(third.handedOver());
    EXPECT_TRUE(runEventLoopUntil([&] { return requests == 2; }));

    SingleViewer otherBook(freshBook());
    EXPECT_FALSE(otherBook.handedOver());

    // The first viewer ends: the next one shows the book itself and takes the place.
    first.reset();
    SingleViewer next(book);
    EXPECT_FALSE(next.handedOver());
    EXPECT_TRUE(next.listen([] {}));
}

} // namespace
