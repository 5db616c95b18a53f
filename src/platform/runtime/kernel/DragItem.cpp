#include "platform/runtime/kernel/DragItem.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/files/FileType.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace rt {

namespace {

struct Script {
    bool enabled = false;
    DragAction answer = DragAction::Default;
    std::optional<DragOutcome> outcome;
    std::vector<DragScript::Performed> performed;
};

Script& script() {
    static Script s;
    return s;
}

std::shared_ptr<Picture> pictureOf(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto picture = std::make_shared<Picture>(image.width(), image.height());
    auto* target = const_cast<QImage*>(static_cast<const QImage*>(picture->platformImage()));
    QPainter painter(target);
    painter.drawImage(0, 0, image);
    return picture;
}

// A file URL made from the path's bytes, so that a name that is not UTF-8 reaches the receiver as
// it is on disk.
QUrl fileUrlOf(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return QUrl::fromLocalFile(QString::fromStdString(path));
    const QByteArray encoded =
        QByteArray("file://") +
        QByteArray(path.data(), qsizetype(path.size())).toPercentEncoding("/");
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// The local path of a file URL, byte for byte as the URL encodes it.
std::string pathOfFileUrl(const QUrl& url) {
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return path.toStdString();
}

} // namespace

struct DragItem::Impl {
    QPointer<QWidget> source;
    std::vector<FolderItem> files;
    std::size_t current = 0;
    std::string text;
    bool hasText = false;
    std::shared_ptr<Picture> picture, dragPicture;
    int dropX = 0, dropY = 0;
    bool dragged = false;
    DragOutcome outcome = DragOutcome::Cancelled;
};

DragItem::DragItem() : impl_(std::make_unique<Impl>()) {}
DragItem::~DragItem() = default;
DragItem::DragItem(DragItem&&) noexcept = default;
DragItem& DragItem::operator=(DragItem&&) noexcept = default;

bool DragItem::folderItemAvailable() const {
    return impl_->current < impl_->files.size();
}

FolderItem DragItem::folderItem() const {
    return folderItemAvailable() ? impl_->files[impl_->current] : FolderItem();
}

const std::vector<FolderItem>& DragItem::folderItems() const {
    return impl_->files;
}

bool DragItem::nextItem() {
    if (impl_->current + 1 >= impl_->files.size()) return false;
    ++impl_->current;
    return true;
}

void DragItem::addFolderItem(const FolderItem& item) {
    if (!item.isNull()) impl_->files.push_back(item);
}

bool DragItem::textAvailable() const {
    return impl_->hasText;
}
const std::string& DragItem::text() const {
    return impl_->text;
}
void DragItem::setText(const std::string& text) {
    impl_->text = text;
    impl_->hasText = true;
}
void DragItem::clearText() {
    impl_->text.clear();
    impl_->hasText = false;
}

bool DragItem::pictureAvailable() const {
    return bool(impl_->picture);
}
const std::shared_ptr<Picture>& DragItem::picture() const {
    return impl_->picture;
}
void DragItem::setPicture(std::shared_ptr<Picture> picture) {
    impl_->picture = std::move(picture);
}

const std::shared_ptr<Picture>& DragItem::dragPicture() const {
    return impl_->dragPicture;
}
void DragItem::setDragPicture(std::shared_ptr<Picture> picture) {
    impl_->dragPicture = std::move(picture);
}

int DragItem::dropLeft() const {
    return impl_->dropX;
}
int DragItem::dropTop() const {
    return impl_->dropY;
}

bool DragItem::dragged() const {
    return impl_->dragged;
}

DragOutcome DragItem::outcome() const {
    return impl_->outcome;
}

DragOutcome dragOutcomeOf(DragAction action, bool receivedByThisProgram) {
    if (action == DragAction::Default) return DragOutcome::Cancelled;
    return receivedByThisProgram ? DragOutcome::DroppedInside : DragOutcome::DroppedOutside;
}

DragAction DragItem::drag() {
    if (impl_->dragged) return DragAction::Default;
    impl_->dragged = true;
    Script& s = script();
    if (s.enabled) {
        DragScript::Performed p;
        p.text = impl_->text;
        p.files = impl_->files;
        if (impl_->dragPicture) {
            p.pictureWidth = impl_->dragPicture->width();
            p.pictureHeight = impl_->dragPicture->height();
        }
        s.performed.push_back(std::move(p));
        impl_->outcome = s.answer == DragAction::Default
                             ? DragOutcome::Cancelled
                             : s.outcome.value_or(DragOutcome::DroppedOutside);
        return s.answer;
    }
    QWidget* source = impl_->source;
    if (!source)
        if (Window* front = Window::frontWindow())
            source = static_cast<QWidget*>(front->platformWidget());
    if (!source || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DragAction::Default;

    QDrag drag(source);
    drag.setMimeData(toMimeData());
    if (const QImage* image = platform::imageOf(impl_->dragPicture.get())) {
        QPixmap pixmap = QPixmap::fromImage(*image);
        drag.setPixmap(pixmap);
        drag.setHotSpot(QPoint(impl_->dragPicture->width() / 2, impl_->dragPicture->height() / 2));
    }
    // The drag's own loop runs here until the drop or the cancel. A drop on a widget of this
    // program names it as the target; another program's drop leaves the target empty.
    const DragAction action = platform::dragActionOf(
        drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction));
    impl_->outcome = dragOutcomeOf(action, drag.target() != nullptr);
    return action;
}

namespace {

// The mark of this program's own drags: the process that runs them.
const QString kOwnDragFormat = QStringLiteral("application/x-velmarin-drag-source");

QByteArray ownDragMark() {
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

QMimeData* DragItem::toMimeData() const {
    auto* data = new QMimeData;
    data->setData(kOwnDragFormat, ownDragMark());
    if (impl_->hasText) data->setText(QString::fromStdString(impl_->text));
    if (!impl_->files.empty()) {
        QList<QUrl> urls;
        for (const FolderItem& f : impl_->files)
            urls.push_back(fileUrlOf(f.nativePath()));
        data->setUrls(urls);
    }
    if (const QImage* image = platform::imageOf(impl_->picture.get())) data->setImageData(*image);
    return data;
}

bool DragItem::startedByThisProgram(const QMimeData& data) {
    return data.hasFormat(kOwnDragFormat) && data.data(kOwnDragFormat) == ownDragMark();
}

DragItem DragItem::forDragFrom(QWidget* source) {
    DragItem item;
    item.impl_->source = source;
    return item;
}

DragItem DragItem::fromDrop(const QMimeData& data, int x, int y) {
    DragItem item;
    item.impl_->dropX = x;
    item.impl_->dropY = y;
    if (data.hasUrls())
        for (const QUrl& url : data.urls())
            if (url.isLocalFile()) {
                // FolderItem drops a trailing separator (a file manager's folders may have one).
                item.addFolderItem(FolderItem(pathOfFileUrl(url)));
            }
    if (data.hasText()) item.setText(data.text().toStdString());
    if (data.hasImage()) item.impl_->picture = pictureOf(qvariant_cast<QImage>(data.imageData()));
    return item;
}

bool dropAdmitsFile(const std::vector<std::string>& acceptedTypeNames, const FolderItem& file) {
    if (file.isNull()) return false;
    const std::string name = file.name();
    for (const std::string& typeName : acceptedTypeNames) {
        if (typeName.empty()) return true;
        const FileType* type = registeredFileType(typeName);
        if (!type) continue;
        if (type->macType == "????") return true;
        for (const std::string& extension : type->extensionList())
            if (extension.size() > 1 && endsWithIgnoringCase(name, extension)) return true;
    }
    return false;
}

void DragScript::enable(bool on) {
    script().enabled = on;
}
void DragScript::answer(DragAction action) {
    script().answer = action;
    script().outcome.reset();
}
void DragScript::answer(DragAction action, DragOutcome outcome) {
    script().answer = action;
    script().outcome = outcome;
}
void DragScript::reset() {
    script() = Script{};
}
const std::vector<DragScript::Performed>& DragScript::performed() {
    return script().performed;
}

} // namespace rt
