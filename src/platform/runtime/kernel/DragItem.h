#pragma once
// What is dragged or dropped: files and folders (as folder items), text, a picture, and the
// picture shown under the mouse while a drag runs. A drop may carry several files; the item shows
// them one at a time (folderItem, then nextItem). A drag that the program starts (drag) runs to its
// end before the call returns.

#include "platform/runtime/files/FolderItem.h"

#include <memory>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace rt {

class Picture;

// What the drop asks of the dragged data; the platform's default is usually Copy.
enum class DragAction { Default = 0, Copy = 1, Move = 2, Link = 3 };

// How a drag the program ran ended: cancelled (Esc, or dropped where nothing took it), taken by a
// control of this program, or taken by another program (a file manager, the desktop).
enum class DragOutcome { Cancelled, DroppedInside, DroppedOutside };

class DragItem {
public:
    DragItem();
    ~DragItem();
    DragItem(DragItem&&) noexcept;
    DragItem& operator=(DragItem&&) noexcept;
    DragItem(const DragItem&) = delete;
    DragItem& operator=(const DragItem&) = delete;

    // The files of a drop, one at a time, from the first.
    bool folderItemAvailable() const;
    FolderItem folderItem() const; // no item when none is available
    const std::vector<FolderItem>& folderItems() const;
    // Moves to the next file (answers false, and stays, at the last); text and picture stay.
    bool nextItem();
    void addFolderItem(const FolderItem& item);

    bool textAvailable() const;
    const std::string& text() const;
    void setText(const std::string& text);
    void clearText(); // the drag carries no text

    bool pictureAvailable() const;
    const std::shared_ptr<Picture>& picture() const;
    void setPicture(std::shared_ptr<Picture> picture);

    // Shown under the mouse while the drag runs; without one the platform shows its own.
    const std::shared_ptr<Picture>& dragPicture() const;
    void setDragPicture(std::shared_ptr<Picture> picture);

    // Where the drop landed, in the receiving control's coordinates.
    int dropLeft() const;
    int dropTop() const;

    // Runs the drag from the control the item was made for (or from the front window) with what the
    // item holds, and returns when it has ended: the action the receiver took, or Default when the
    // drag was cancelled or nothing could be dragged. A second call does not drag again.
    // Files travel as file URLs (text/uri-list) that keep their paths' own bytes.
    DragAction drag();
    bool dragged() const;
    // How the drag ended; Cancelled until it has run.
    DragOutcome outcome() const;

    // The native layer's business: an item for a drag starting at the widget; an item holding what
    // a drop brings (file URLs, text, an image) and where it landed.
    static DragItem forDragFrom(QWidget* source);
    static DragItem fromDrop(const QMimeData& data, int x, int y);
    // What a drag of the item carries (the caller owns it), marked as this program's own.
    QMimeData* toMimeData() const;
    // Whether the data is that of a drag this program runs (a row of a list carrying its file).
    static bool startedByThisProgram(const QMimeData& data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a file may be dropped where the given type names were registered for drops: an empty
// name admits every file; a registered type whose Mac type is "????" admits every file too; other
// types admit the files whose names end in one of their extensions (letter case ignored).
bool dropAdmitsFile(const std::vector<std::string>& acceptedTypeNames, const FolderItem& file);

// The outcome of a drag that ended with the action and, when it was dropped on a control of this
// program, that control (the receiver); a Default action means nothing took the drop.
DragOutcome dragOutcomeOf(DragAction action, bool receivedByThisProgram);

// Tests run drags without a person: while scripting is on, drag() starts no real drag, records what
// it would carry and answers the scripted action (Default unless set) and outcome: a Default
// action is Cancelled, another one DroppedOutside unless the answer names where it was dropped.
class DragScript {
public:
    struct Performed {
        std::string text;
        std::vector<FolderItem> files;
        int pictureWidth = 0, pictureHeight = 0; // of the drag picture, 0 without one
    };
    static void enable(bool on);
    static void answer(DragAction action);
    static void answer(DragAction action, DragOutcome outcome);
    static void reset();
    static const std::vector<Performed>& performed();
};

} // namespace rt
