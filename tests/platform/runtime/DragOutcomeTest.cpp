// What a drag carries (files as URLs that keep their names' bytes) and how its end is told apart:
// cancelled, taken inside the program, taken by another program.

#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(DragOutcome, FilesTravelAsUrlsThatKeepTheirBytesAndTextOnlyWhenSet) {
    for (const std::string name :
         {"Plan.RTFD", "計画.rtfd", "Caf\xE9.rtfd", "a b#%?.rtfd", "\xFF\xFE.rtfd"}) {
        SCOPED_TRACE(name);
        const std::string path = "/home/user/DataBase/Books00/" + name;
        rt::DragItem item;
        item.setText("Plan");
        item.clearText();
        item.addFolderItem(rt::FolderItem(path));
        const std::unique_ptr<QMimeData> data(item.toMimeData());
        EXPECT_FALSE(data->hasFormat(QStringLiteral("text/plain"))) << "no text to insert";
        EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
        const QByteArray list = data->data(QStringLiteral("text/uri-list"));
        EXPECT_TRUE(list.startsWith("file:///home/user/DataBase/Books00/")) << list.toStdString();

        const rt::DragItem received = rt::DragItem::fromDrop(*data, 0, 0);
        ASSERT_TRUE(received.folderItemAvailable());
        EXPECT_EQ(received.folderItem().nativePath(), path);
    }
    rt::DragItem withText;
    withText.setText("行");
    const std::unique_ptr<QMimeData> data(withText.toMimeData());
    EXPECT_EQ(data->text().toStdString(), "行");
}

TEST(DragOutcome, TheEndOfADragIsToldByItsActionAndItsReceiver) {
    struct Case {
        rt::DragAction action;
        bool inside;
        rt::DragOutcome outcome;
    } cases[] = {
        {rt::DragAction::Default, false, rt::DragOutcome::Cancelled},
        {rt::DragAction::Default, true, rt::DragOutcome::Cancelled},
        {rt::DragAction::Move, true, rt::DragOutcome::DroppedInside},
        {rt::DragAction::Copy, true, rt::DragOutcome::DroppedInside},
        {rt::DragAction::Copy, false, rt::DragOutcome::DroppedOutside},
        {rt::DragAction::Link, false, rt::DragOutcome::DroppedOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action) * 10 + int(c.inside));
        EXPECT_EQ(rt::dragOutcomeOf(c.action, c.inside), c.outcome);
    }

    // Scripted drags end as the script says: no action is a cancel, an action without a place
    // was taken outside.
    rt::DragScript::reset();
    rt::DragScript::enable(true);
    struct Scripted {
        bool withOutcome;
        rt::DragAction action;
        rt::DragOutcome given, expected;
    } scripted[] = {
        {false, rt::DragAction::Default, {}, rt::DragOutcome::Cancelled},
        {false, rt::DragAction::Copy, {}, rt::DragOutcome::DroppedOutside},
        {true, rt::DragAction::Move, rt::DragOutcome::DroppedInside,
         rt::DragOutcome::DroppedInside},
        {true, rt::DragAction::Default, rt::DragOutcome::DroppedOutside,
         rt::DragOutcome::Cancelled},
    };
    for (const Scripted& s : scripted) {
        if (s.withOutcome)
            rt::DragScript::answer(s.action, s.given);
        else
            rt::DragScript::answer(s.action);
        rt::DragItem item;
        EXPECT_EQ(item.outcome(), rt::DragOutcome::Cancelled) << "before the drag";
        EXPECT_EQ(item.drag(), s.action);
        EXPECT_EQ(item.outcome(), s.expected);
    }
    rt::DragScript::reset();
}

// A real drag from a shown widget, ended with Esc: nothing took it.
TEST(DragOutcome, ARealDragEndedWithEscapeIsCancelled) {
    rt::DragScript::reset();
    QWidget source;
    source.resize(100, 100);
    source.show();
    rt::DragItem item = rt::DragItem::forDragFrom(&source);
    item.addFolderItem(rt::FolderItem("/tmp/Plan.RTFD"));
    // Tied to the source: a drag that ended sooner leaves no Esc for a later test.
    QTimer::singleShot(100, &source, [] {
        QObject* target = QApplication::focusObject();
        if (!target) target = qApp;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    });
    EXPECT_EQ(item.drag(), rt::DragAction::Default);
    EXPECT_EQ(item.outcome(), rt::DragOutcome::Cancelled);
    EXPECT_TRUE(item.dragged());
}

} // namespace
